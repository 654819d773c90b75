/*
 * Runs g_mime_init once per process, however many threads call InitializeGMime.
 */
#include "mime/gmime_setup.h"

#include <gmime/gmime.h>

#include <mutex>

namespace dorvane::mime {

void InitializeGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

}  // namespace dorvane::mime
