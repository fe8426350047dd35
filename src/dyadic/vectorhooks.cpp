// vectorhooks.cpp: the idle vector-coprocessor hooks of the dyadic scalar
// functions, stamped out of the table of operations: every `dyadicscalar`
// and `dyadicalone` row that names a hook defines it here, and so does
// CIRCULAR's (`byaddress`), so that a new function's hook is its row.
//
// A hook takes its function's arguments and the number of a coprocessor;
// nothing calls one. The hook of a function on the dyadic engine reads #CT
// as the function does at entry and returns: it changes neither the stack,
// nor the cell, nor the system variables, and reads no processor number.
// CIRCULAR's reads nothing.
#include "core/operationtable.h"
#include "number/elements.h"

#define QUENTH_HOOK_dyadicscalar(hook)                                  \
    void hook(pointer**, pointer*, pointer* quads, uint32_t) {          \
        [[maybe_unused]] const double tolerance = comparisontolerance(quads); \
    }
#define QUENTH_HOOK_dyadicalone(hook) QUENTH_HOOK_dyadicscalar(hook)
#define QUENTH_HOOK_byaddress(hook) \
    void hook(pointer**, pointer*, pointer*, uint32_t) {}
#define QUENTH_HOOK_inplace(hook)
#define QUENTH_HOOK(token, form, operation, role, ...) __VA_OPT__(QUENTH_HOOK_##form(__VA_ARGS__))
QUENTH_OPERATIONS(QUENTH_HOOK)
