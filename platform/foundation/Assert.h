#pragma once

// Rules the code relies on, checked where they are stated: a broken one stops the process
// at once with the condition and its place, in debug, sanitizer and fuzz builds. Release
// builds compile the checks out (the condition is not evaluated), so a check never
// changes what a release does.
//
//     VELMO_ASSERT(index < rows.size());
//     VELMO_ASSERT_MAIN_THREAD();

namespace foundation {

[[noreturn]] void assertionFailed(const char* condition, const char* file, int line, const char* function);
// Whether this is the thread of the main run loop.
bool isMainThread();

} // namespace foundation

#if defined(VELMO_ASSERTIONS)
#define VELMO_ASSERT(condition)                                                                              \
    ((condition) ? static_cast<void>(0)                                                                      \
                 : ::foundation::assertionFailed(#condition, __FILE__, __LINE__, __func__))
#else
#define VELMO_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif

#define VELMO_ASSERT_MAIN_THREAD() VELMO_ASSERT(::foundation::isMainThread())
