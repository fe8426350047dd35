// MAXLONG.h: the INTEGER bound. INTEGER values lie within plus or minus
// MAXLONG (2^30 - 1); a larger literal or result becomes REAL.
#ifndef QUENTH_MAXLONG_H
#define QUENTH_MAXLONG_H

#define MAXLONG 1073741823

#endif
