// Writers that are not written yet: each writes nothing and lets the run go on. Delete a writer from this file when
// its real definition is added.
#include "generator/PageWriters.h"

namespace zt {

} // namespace zt
