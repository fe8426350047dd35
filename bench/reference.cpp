// reference.cpp: the same bulk work as the benchmarks, in one plain loop over
// 40-byte element cells, writing each result cell's type, subtype and
// subdetail as well as its value into a result block that was already touched.
// Its time is the limit that the cell layout itself sets. Operands and results
// lie in blocks made as the interpreter makes its large ones (`hugeblock`).
//
// With "first", the same operations as a program's first run of them does
// them: the first writes into a result block fresh from the system, and the
// others reuse it. The time of getting that block is counted, as it is in the
// first run of the interpreter's work.
//
// Usage: reference NAME [first]  (B1 ... B5, B7, CAT, CAT7, CATRESHAPE, COMPRESS, COMPRESS7, SIN); prints the
// seconds per operation. `reference warm KB` takes that much storage and gives it back.
#include <sys/mman.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

struct Cell {
    uint32_t type;
    uint16_t subtype;
    uint16_t subdetail;
    union {
        int32_t integer;
        double real;
    };
    char rest[24];
};
static_assert(sizeof(Cell) == 40);

constexpr uint32_t INTEGER = 4, REAL = 5;
constexpr int32_t BOUND = 1073741823;

bool firstrun;  // "first": the result block is fresh, and its making is timed

// A block of n cells made as the interpreter makes a large one: aligned to
// and advised for huge pages, and populated in one request, the cheapest way
// the system offers to get storage that is written whole.
Cell* hugeblock(size_t n) {
    const size_t huge = size_t(2) << 20, bytes = n * sizeof(Cell);
    void* base = nullptr;
    if (posix_memalign(&base, huge, bytes) != 0) std::abort();
    madvise(base, bytes & ~(huge - 1), MADV_HUGEPAGE);
    madvise(base, (bytes + 4095) & ~size_t(4095), MADV_POPULATE_WRITE);
    return static_cast<Cell*>(base);
}

// The cells of an operand or a result. A result is touched before the
// timing, or, in a first run, made fresh within it at its first use.
class Cells {
public:
    explicit Cells(size_t n, bool result = false) : count(n) {
        if (result && firstrun) return;
        cells = hugeblock(n);
        std::memset(static_cast<void*>(cells), 0, n * sizeof(Cell));
    }
    Cells(Cells&& other) noexcept : count(other.count), cells(other.cells) { other.cells = nullptr; }
    Cells(const Cells&) = delete;
    Cells& operator=(const Cells&) = delete;
    ~Cells() { std::free(cells); }
    Cell* data() {
        if (!cells) cells = hugeblock(count);
        return cells;
    }
    const Cell* data() const { return cells; }
    size_t size() const { return count; }
    Cell& operator[](size_t i) { return cells[i]; }
    const Cell& operator[](size_t i) const { return cells[i]; }
    const Cell* begin() const { return cells; }
    const Cell* end() const { return cells + count; }

private:
    size_t count;
    Cell* cells = nullptr;
};

Cells integers(size_t n) {
    Cells cells(n);
    for (size_t i = 0; i < n; ++i) {
        cells[i].type = INTEGER;
        cells[i].subtype = 8;
        cells[i].integer = static_cast<int32_t>(i + 1);
    }
    return cells;
}

Cells reals(size_t n) {
    Cells cells(n);
    for (size_t i = 0; i < n; ++i) {
        cells[i].type = REAL;
        cells[i].subtype = 8;
        cells[i].real = static_cast<double>(i + 1) + 0.5;
    }
    return cells;
}

// A sink the compiler cannot see through, so that no loop is optimised away.
volatile double sink;

void add_integers(const Cells& a, const Cells& b, Cells& result) {
    Cell* out = result.data();
    for (size_t i = 0; i < a.size(); ++i) {
        int64_t sum = static_cast<int64_t>(a[i].integer) + b[i].integer;
        if (sum > BOUND || sum < -BOUND) {
            out[i].type = REAL;
            out[i].real = static_cast<double>(sum);
        } else {
            out[i].type = INTEGER;
            out[i].integer = static_cast<int32_t>(sum);
        }
        out[i].subtype = 8;
        out[i].subdetail = 0;
    }
}

void multiply_reals(const Cells& a, double scalar, Cells& result) {
    Cell* out = result.data();
    for (size_t i = 0; i < a.size(); ++i) {
        out[i].type = REAL;
        out[i].subtype = 8;
        out[i].subdetail = 0;
        out[i].real = a[i].real * scalar;
    }
}

void interval(Cells& result) {
    Cell* out = result.data();
    for (size_t i = 0; i < result.size(); ++i) {
        out[i].type = INTEGER;
        out[i].subtype = 8;
        out[i].subdetail = 0;
        out[i].integer = static_cast<int32_t>(i + 1);
    }
}

template <typename Work>
double seconds_per_operation(int operations, Work work) {
    if (!firstrun) work();  // warm-up: touches the caches and the code
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < operations; ++i) work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / operations;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "warm")) {
        // Takes and gives back KB kilobytes, so that the next process finds
        // that much storage just freed (see run.py).
        const size_t cells = std::strtoull(argv[2], nullptr, 10) * 1024 / sizeof(Cell) + 1;
        std::free(hugeblock(cells));
        return 0;
    }
    if (argc < 2 || (argc > 2 && std::strcmp(argv[2], "first") != 0)) {
        std::fprintf(stderr, "usage: reference B1|B2|B3i|B3r|B4|B5|B7|CAT|CAT7|CATRESHAPE|COMPRESS|COMPRESS7|SIN [first]\n"
                             "       reference warm KB\n");
        return 2;
    }
    const char* name = argv[1];
    firstrun = argc > 2;
    const size_t million = 1000000;
    double seconds = 0;
    if (!std::strcmp(name, "B1")) {
        auto a = integers(million), b = integers(million);
        Cells out(million, true);
        seconds = seconds_per_operation(10, [&] { add_integers(a, b, out); });
    } else if (!std::strcmp(name, "B2")) {
        auto a = reals(million);
        Cells out(million, true);
        seconds = seconds_per_operation(10, [&] { multiply_reals(a, 1.5, out); });
    } else if (!std::strcmp(name, "B3i")) {
        auto a = integers(million);
        seconds = seconds_per_operation(10, [&] {
            int64_t sum = 0;
            for (const Cell& c : a) sum += c.integer;
            sink = static_cast<double>(sum);
        });
    } else if (!std::strcmp(name, "B7")) {
        auto a = integers(million);
        seconds = seconds_per_operation(10, [&] {
            int32_t largest = a[0].integer;
            for (const Cell& c : a) largest = c.integer > largest ? c.integer : largest;
            sink = largest;
        });
    } else if (!std::strcmp(name, "B3r")) {
        auto a = reals(million);
        seconds = seconds_per_operation(10, [&] {
            double sum = 0;
            for (const Cell& c : a) sum += c.real;
            sink = sum;
        });
    } else if (!std::strcmp(name, "B4")) {
        Cells out(million, true);
        seconds = seconds_per_operation(10, [&] { interval(out); });
    } else if (!std::strcmp(name, "B5")) {
        auto a = integers(10000), b = integers(10000);
        Cells out(10000, true);
        seconds = seconds_per_operation(200, [&] { add_integers(a, b, out); });
    } else if (!std::strcmp(name, "CAT") || !std::strcmp(name, "CAT7") || !std::strcmp(name, "CATRESHAPE")) {
        // CATRESHAPE joins vectors made by RESHAPE: the same copies.
        const bool seven = !std::strcmp(name, "CAT7");
        const size_t n = seven ? 10 * million : million;
        auto a = integers(n), b = integers(n);
        Cells out(2 * n, true);
        seconds = seconds_per_operation(10, [&] {
            Cell* cells = out.data();
            std::memcpy(cells, a.data(), n * sizeof(Cell));
            std::memcpy(cells + n, b.data(), n * sizeof(Cell));
        });
    } else if (!std::strcmp(name, "COMPRESS") || !std::strcmp(name, "COMPRESS7")) {
        const bool seven = name[8] == '7';
        const size_t n = seven ? 10 * million : million;
        auto a = integers(n), keep = integers(n);
        for (size_t i = 0; i < n; ++i) keep[i].integer = static_cast<int32_t>((i + 1) % 2);
        Cells out(n / 2, true);
        seconds = seconds_per_operation(10, [&] {
            Cell* cells = out.data();
            size_t kept = 0;
            for (size_t i = 0; i < n; ++i)
                if (keep[i].integer > 0) cells[kept++] = a[i];
        });
    } else if (!std::strcmp(name, "SIN")) {
        auto a = reals(million);
        Cells out(million, true);
        seconds = seconds_per_operation(10, [&] {
            Cell* cells = out.data();
            for (size_t i = 0; i < a.size(); ++i) {
                cells[i].type = REAL;
                cells[i].subtype = 8;
                cells[i].subdetail = 0;
                cells[i].real = std::sin(a[i].real);
            }
        });
    } else {
        std::fprintf(stderr, "unknown benchmark %s\n", name);
        return 2;
    }
    std::printf("%.9f\n", seconds);
    return 0;
}
