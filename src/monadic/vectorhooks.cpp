// vectorhooks.cpp: the idle vector-coprocessor hooks of the monadic scalar
// functions, stamped out of the table of operations: every `inplace` row that
// names a hook defines it here, so that a new function's hook is its row.
//
// A hook takes its function's arguments and the number of a coprocessor. No
// instruction calls one, and each returns at once without touching its
// arguments.
#include "core/operationtable.h"

#define QUENTH_HOOK_inplace(hook) \
    void hook(pointer*, pointer*, pointer*, uint32_t) {}
#define QUENTH_HOOK_dyadicscalar(hook)
#define QUENTH_HOOK_dyadicalone(hook)
#define QUENTH_HOOK_byaddress(hook)
#define QUENTH_HOOK(token, form, operation, role, ...) __VA_OPT__(QUENTH_HOOK_##form(__VA_ARGS__))
QUENTH_OPERATIONS(QUENTH_HOOK)
