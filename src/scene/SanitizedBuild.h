#pragma once
// VISTREL_SANITIZED is defined in a build with the address or thread sanitizer (GCC's
// and clang's ways of saying so): such a build frees everything at exit and sets no
// address-space limit, so the sanitizer sees every leak and has room for its shadow memory.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VISTREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VISTREL_SANITIZED 1
#endif
#endif
