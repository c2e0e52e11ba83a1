// The error log is never called here, yet a platform without it must not
// load the catalogue: holding its address makes the loader resolve it when
// the library loads, like the names the catalogue calls.
#include <journal.h>

[[gnu::used]] extern const auto sheetreader_bound_errorlog = &journal::errorlog;
