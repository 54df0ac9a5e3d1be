#pragma once

// Clang's thread-safety attributes, so that the lock a member needs is written beside it
// and checked at compile time (scripts/thread-safety). Other compilers see nothing.

#if defined(__clang__)
#define VELMO_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VELMO_THREAD_ANNOTATION(x)
#endif

#define VELMO_CAPABILITY(name) VELMO_THREAD_ANNOTATION(capability(name))
#define VELMO_SCOPED_CAPABILITY VELMO_THREAD_ANNOTATION(scoped_lockable)
#define VELMO_GUARDED_BY(mutex) VELMO_THREAD_ANNOTATION(guarded_by(mutex))
#define VELMO_PT_GUARDED_BY(mutex) VELMO_THREAD_ANNOTATION(pt_guarded_by(mutex))
#define VELMO_REQUIRES(...) VELMO_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define VELMO_EXCLUDES(...) VELMO_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define VELMO_ACQUIRE(...) VELMO_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define VELMO_RELEASE(...) VELMO_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define VELMO_RETURN_CAPABILITY(x) VELMO_THREAD_ANNOTATION(lock_returned(x))
