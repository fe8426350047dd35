// runner.cpp: the end-to-end case runner.
//
// A case file holds many cases. Each case is a program text given on standard
// input to the interpreter, run in a fresh temporary working directory, with
// the expected standard output, standard error and exit status:
//
//   === name of the case
//   --- args -q                  (optional; the default is -q; "--- args" alone: none)
//   --- stdin
//   1 2 3 .
//   --- stdout                   (exact bytes; "--- stdout noeol" drops the last newline;
//   1 2 3                         "--- stdout contains" and "--- stdout regex" match a part)
//   --- stderr                   (likewise; an absent section expects nothing)
//   --- status 0                 (optional; the default is 0)
//   --- file NAME                (optional: a file written into the directory first;
//                                 the folders of a NAME like sub/f are made too;
//                                 "--- file NAME noeol" drops the last newline)
//   --- link NAME TARGET         (optional: a symbolic link made in the directory first)
//   --- keep                     (optional: the next case runs in this case's directory,
//                                 with what this one left there)
//
// Every line from a marker up to the next marker belongs to the section.
// Usage: runner [--only TEXT] INTERPRETER CASEFILE...
// With --only, only the cases whose name contains TEXT run, each with the
// cases before it that hand it their directory ("--- keep"); a TEXT that no
// name contains is an error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "unit/fixtures/timing.h"

namespace {

enum class Match { Exact, Contains, Regex };

struct Expectation {
    bool given = false;
    Match how = Match::Exact;
    std::string text;
};

struct Case {
    std::string name;
    std::string file;
    int line = 0;
    std::vector<std::string> args{"-q"};
    std::string input;
    Expectation out, err;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::pair<std::string, std::string>> links;
    bool keep = false;
};

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

bool parse(const std::string& path, std::vector<Case>& cases) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }
    std::string line;
    int number = 0;
    Case* current = nullptr;
    std::string* section = nullptr;
    bool noeol = false;
    auto close_section = [&] {
        if (section && noeol && !section->empty() && section->back() == '\n') section->pop_back();
        section = nullptr;
        noeol = false;
    };
    while (std::getline(in, line)) {
        ++number;
        bool had_newline = !in.eof();
        if (line.rfind("=== ", 0) == 0) {
            close_section();
            cases.push_back(Case{});
            current = &cases.back();
            current->name = line.substr(4);
            current->file = path;
            current->line = number;
            continue;
        }
        if (current && line.rfind("--- ", 0) == 0) {
            close_section();
            std::vector<std::string> words = split_words(line.substr(4));
            if (words.empty()) continue;
            const std::string& what = words[0];
            std::string mode = words.size() > 1 ? words[1] : "";
            if (what == "args") {
                current->args.assign(words.begin() + 1, words.end());
            } else if (what == "stdin") {
                section = &current->input;
                noeol = mode == "noeol";
            } else if (what == "stdout" || what == "stderr") {
                Expectation& e = what == "stdout" ? current->out : current->err;
                e.given = true;
                e.how = mode == "contains" ? Match::Contains : mode == "regex" ? Match::Regex : Match::Exact;
                section = &e.text;
                noeol = mode == "noeol" || e.how != Match::Exact;
            } else if (what == "status") {
                current->status = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
            } else if (what == "link" && words.size() > 2) {
                current->links.emplace_back(words[1], words[2]);
            } else if (what == "keep") {
                current->keep = true;
            } else if (what == "file" && words.size() > 1) {
                current->files.emplace_back(words[1], "");
                section = &current->files.back().second;
                noeol = words.size() > 2 && words[2] == "noeol";
            } else {
                std::cerr << path << ":" << number << ": unknown marker: " << line << "\n";
                return false;
            }
            continue;
        }
        if (section) {
            *section += line;
            if (had_newline) *section += '\n';
        }
    }
    close_section();
    return true;
}

struct Outcome {
    std::string out, err;
    int status = -1;
    bool timed_out = false;
};

Outcome run(const std::string& interpreter, const Case& c, const std::string& directory) {
    Outcome result;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) {
        result.err = "pipe failed";
        return result;
    }
    pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(interpreter.c_str()));
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(interpreter.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    signal(SIGPIPE, SIG_IGN);
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    size_t written = 0;
    int input_fd = in_pipe[1];
    if (c.input.empty()) {
        close(input_fd);
        input_fd = -1;
    }
    int open_outputs = 2;
    // A case that runs a minute of the optimised build (longer in the slower
    // builds) has hung.
    time_t deadline = time(nullptr) + scaledseconds(60);
    while (open_outputs > 0) {
        pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {input_fd, POLLOUT, 0}};
        int ready = poll(fds, input_fd >= 0 ? 3 : 2, 1000);
        if (time(nullptr) > deadline) {
            kill(child, SIGKILL);
            result.timed_out = true;
            break;
        }
        if (ready <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[65536];
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    (i == 0 ? result.out : result.err).append(buffer, n);
                } else if (fds[i].fd >= 0) {
                    close(fds[i].fd);
                    (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
                    --open_outputs;
                }
            }
        }
        if (input_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(input_fd, c.input.data() + written, c.input.size() - written);
            if (n > 0) written += n;
            if (n < 0 && errno != EAGAIN) written = c.input.size();
            if (written >= c.input.size()) {
                close(input_fd);
                input_fd = -1;
            }
        }
    }
    if (input_fd >= 0) close(input_fd);
    if (out_pipe[0] >= 0) close(out_pipe[0]);
    if (err_pipe[0] >= 0) close(err_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

bool matches(const Expectation& e, const std::string& actual) {
    if (!e.given) return actual.empty();
    switch (e.how) {
    case Match::Exact: return actual == e.text;
    case Match::Contains: return actual.find(e.text) != std::string::npos;
    case Match::Regex: return std::regex_search(actual, std::regex(e.text, std::regex::ECMAScript | std::regex::multiline));
    }
    return false;
}

// Shows bytes with the invisible ones escaped, so that a difference can be seen.
std::string visible(const std::string& text) {
    std::string shown;
    for (unsigned char ch : text) {
        if (ch == '\n') shown += "\\n\n";
        else if (ch == '\t') shown += "\\t";
        else if (ch < 32 || ch >= 127) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", ch);
            shown += code;
        } else shown += static_cast<char>(ch);
    }
    return shown;
}

void remove_tree(const std::string& directory) {
    std::string command = "rm -rf '" + directory + "'";
    if (std::system(command.c_str()) != 0) std::cerr << "could not remove " << directory << "\n";
}

// The cases to run: all of them, or those whose name contains `only` and the
// cases of the keep chain before each, which prepare its directory.
std::vector<bool> chosen(const std::vector<Case>& cases, const std::string* only) {
    std::vector<bool> runs(cases.size(), only == nullptr);
    if (!only) return runs;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].name.find(*only) == std::string::npos) continue;
        runs[i] = true;
        for (size_t j = i; j > 0 && cases[j - 1].keep && cases[j - 1].file == cases[j].file; --j) runs[j - 1] = true;
    }
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string only;
    bool filtering = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--only") == 0) {
            if (i + 1 == argc) {
                positional.clear();
                break;
            }
            only = argv[++i];
            filtering = true;
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() < 2) {
        std::cerr << "usage: runner [--only TEXT] INTERPRETER CASEFILE...\n";
        return 2;
    }
    std::string interpreter = positional[0];
    if (interpreter.find('/') != std::string::npos && interpreter[0] != '/') {
        char* absolute = realpath(interpreter.c_str(), nullptr);
        if (absolute) interpreter = absolute;
        std::free(absolute);
    }
    std::vector<Case> cases;
    for (size_t i = 1; i < positional.size(); ++i)
        if (!parse(positional[i], cases)) return 2;
    const std::vector<bool> runs = chosen(cases, filtering ? &only : nullptr);
    if (filtering && std::find(runs.begin(), runs.end(), true) == runs.end()) {
        std::cerr << "no case's name contains \"" << only << "\"\n";
        return 2;
    }
    int passed = 0, failed = 0;
    std::string kept;  // the directory a case with "--- keep" left for the next one
    for (size_t index = 0; index < cases.size(); ++index) {
        if (!runs[index]) continue;
        const Case& c = cases[index];
        std::string directory = kept;
        kept.clear();
        if (directory.empty()) {
            char pattern[] = "/tmp/quenth-case-XXXXXX";
            if (!mkdtemp(pattern)) {
                std::cerr << "mkdtemp failed\n";
                return 2;
            }
            directory = pattern;
        }
        for (const auto& [name, content] : c.files) {
            for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
                mkdir((directory + "/" + name.substr(0, slash)).c_str(), 0755);
            std::ofstream file(directory + "/" + name, std::ios::binary);
            file << content;
        }
        for (const auto& [name, target] : c.links)
            if (symlink(target.c_str(), (directory + "/" + name).c_str()) != 0)
                std::cerr << "could not link " << name << "\n";
        Outcome got = run(interpreter, c, directory);
        // A kept directory goes only to the case after this one, when it runs.
        if (c.keep && index + 1 < cases.size() && runs[index + 1])
            kept = directory;
        else
            remove_tree(directory);
        bool ok = !got.timed_out && got.status == c.status && matches(c.out, got.out) && matches(c.err, got.err);
        if (ok) {
            ++passed;
            continue;
        }
        ++failed;
        std::cout << "FAIL " << c.file << ":" << c.line << ": " << c.name << "\n";
        if (got.timed_out) std::cout << "  timed out\n";
        if (got.status != c.status) std::cout << "  status " << got.status << ", expected " << c.status << "\n";
        if (!matches(c.out, got.out))
            std::cout << "  stdout expected:\n" << visible(c.out.text) << "\n  stdout got:\n" << visible(got.out) << "\n";
        if (!matches(c.err, got.err))
            std::cout << "  stderr expected:\n" << visible(c.err.text) << "\n  stderr got:\n" << visible(got.err) << "\n";
    }
    if (!kept.empty()) remove_tree(kept);
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
