// readme_tour.cpp: runs the examples of the README's tour.
//
// An example is a fenced block whose info string is `quenth` (the program,
// given on standard input to `quenth -q`), followed by a fenced block with no
// info string (the exact standard output) and, when the program reports an
// error, a block marked `stderr` (the exact standard error). Each example
// becomes a case of the case runner, which runs it in a fresh directory and
// compares the bytes.
//
// Usage: readme_tour README CASERUNNER INTERPRETER
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Block {
    std::string info;
    std::string text;
    int line = 0;
};

// Every fenced block of the file, in order.
std::vector<Block> fenced_blocks(std::istream& in) {
    std::vector<Block> blocks;
    std::string line;
    int number = 0;
    Block* open = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back(Block{line.substr(3), "", number});
                open = &blocks.back();
            }
            continue;
        }
        if (open) open->text += line + "\n";
    }
    if (open) blocks.clear();  // an unclosed fence: no examples to trust
    return blocks;
}

bool marker_like(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("=== ", 0) == 0 || line.rfind("--- ", 0) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: readme_tour README CASERUNNER INTERPRETER\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    std::vector<Block> blocks = fenced_blocks(in);
    std::string cases;
    int examples = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].info != "quenth") continue;
        const Block& program = blocks[i];
        if (i + 1 >= blocks.size() || !blocks[i + 1].info.empty()) {
            std::cerr << argv[1] << ":" << program.line << ": an example without its output block\n";
            return 1;
        }
        const Block& out = blocks[i + 1];
        const Block* err = i + 2 < blocks.size() && blocks[i + 2].info == "stderr" ? &blocks[i + 2] : nullptr;
        if (marker_like(program.text) || marker_like(out.text) || (err && marker_like(err->text))) {
            std::cerr << argv[1] << ":" << program.line << ": a line of the example reads as a case marker\n";
            return 1;
        }
        cases += "=== README.md line " + std::to_string(program.line) + "\n";
        cases += "--- stdin\n" + program.text;
        cases += "--- stdout\n" + out.text;
        if (err) cases += "--- stderr noeol\n" + err->text;  // the last message ends without a newline
        ++examples;
        i += err ? 2 : 1;
    }
    if (examples == 0) {
        std::cerr << argv[1] << ": no examples found\n";
        return 1;
    }
    char path[] = "/tmp/readme_tour_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("mkstemp");
        return 2;
    }
    close(fd);
    {
        std::ofstream file(path, std::ios::binary);
        file << cases;
    }
    pid_t child = fork();
    if (child == 0) {
        execl(argv[2], argv[2], argv[3], path, static_cast<char*>(nullptr));
        std::perror("exec");
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::remove(path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
