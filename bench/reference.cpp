// reference.cpp: the same bulk work as the benchmarks, in one plain loop over
// 40-byte element cells, writing each result cell's type, subtype and
// subdetail as well as its value into a result block that was already touched.
// Its time is the limit that the cell layout itself sets.
//
// Usage: reference NAME  (B1 ... B5, B7, CAT, CAT7, COMPRESS, COMPRESS7, SIN); prints the seconds per
// operation.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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

std::vector<Cell> integers(size_t n) {
    std::vector<Cell> cells(n);
    for (size_t i = 0; i < n; ++i) {
        cells[i].type = INTEGER;
        cells[i].subtype = 8;
        cells[i].integer = static_cast<int32_t>(i + 1);
    }
    return cells;
}

std::vector<Cell> reals(size_t n) {
    std::vector<Cell> cells(n);
    for (size_t i = 0; i < n; ++i) {
        cells[i].type = REAL;
        cells[i].subtype = 8;
        cells[i].real = static_cast<double>(i + 1) + 0.5;
    }
    return cells;
}

// A sink the compiler cannot see through, so that no loop is optimised away.
volatile double sink;

void add_integers(const std::vector<Cell>& a, const std::vector<Cell>& b, std::vector<Cell>& out) {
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

void multiply_reals(const std::vector<Cell>& a, double scalar, std::vector<Cell>& out) {
    for (size_t i = 0; i < a.size(); ++i) {
        out[i].type = REAL;
        out[i].subtype = 8;
        out[i].subdetail = 0;
        out[i].real = a[i].real * scalar;
    }
}

void interval(std::vector<Cell>& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].type = INTEGER;
        out[i].subtype = 8;
        out[i].subdetail = 0;
        out[i].integer = static_cast<int32_t>(i + 1);
    }
}

template <typename Work>
double seconds_per_operation(int operations, Work work) {
    work();  // warm-up: touches the result block
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < operations; ++i) work();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / operations;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reference B1|B2|B3i|B3r|B4|B5|B7|CAT|CAT7|COMPRESS|COMPRESS7|SIN\n");
        return 2;
    }
    const char* name = argv[1];
    const size_t million = 1000000;
    double seconds = 0;
    if (!std::strcmp(name, "B1")) {
        auto a = integers(million), b = integers(million);
        std::vector<Cell> out(million);
        seconds = seconds_per_operation(10, [&] { add_integers(a, b, out); });
    } else if (!std::strcmp(name, "B2")) {
        auto a = reals(million);
        std::vector<Cell> out(million);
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
        std::vector<Cell> out(million);
        seconds = seconds_per_operation(10, [&] { interval(out); });
    } else if (!std::strcmp(name, "B5")) {
        auto a = integers(10000), b = integers(10000);
        std::vector<Cell> out(10000);
        seconds = seconds_per_operation(200, [&] { add_integers(a, b, out); });
    } else if (!std::strcmp(name, "CAT") || !std::strcmp(name, "CAT7")) {
        const bool seven = name[3] == '7';
        const size_t n = seven ? 10 * million : million;
        auto a = integers(n), b = integers(n);
        std::vector<Cell> out(2 * n);
        seconds = seconds_per_operation(10, [&] {
            std::memcpy(out.data(), a.data(), n * sizeof(Cell));
            std::memcpy(out.data() + n, b.data(), n * sizeof(Cell));
        });
    } else if (!std::strcmp(name, "COMPRESS") || !std::strcmp(name, "COMPRESS7")) {
        const bool seven = name[8] == '7';
        const size_t n = seven ? 10 * million : million;
        auto a = integers(n), keep = integers(n);
        for (size_t i = 0; i < n; ++i) keep[i].integer = static_cast<int32_t>((i + 1) % 2);
        std::vector<Cell> out(n / 2);
        seconds = seconds_per_operation(10, [&] {
            size_t kept = 0;
            for (size_t i = 0; i < n; ++i)
                if (keep[i].integer > 0) out[kept++] = a[i];
        });
    } else if (!std::strcmp(name, "SIN")) {
        auto a = reals(million);
        std::vector<Cell> out(million);
        seconds = seconds_per_operation(10, [&] {
            for (size_t i = 0; i < a.size(); ++i) {
                out[i].type = REAL;
                out[i].subtype = 8;
                out[i].subdetail = 0;
                out[i].real = std::sin(a[i].real);
            }
        });
    } else {
        std::fprintf(stderr, "unknown benchmark %s\n", name);
        return 2;
    }
    std::printf("%.9f\n", seconds);
    return 0;
}
