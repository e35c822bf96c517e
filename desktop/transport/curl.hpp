#pragma once
// Include this instead of <curl/curl.h>, and only from .cpp files: libcurl stays out of every header.

#include <curl/curl.h>

namespace quorvel::cloud::curl {

// libcurl's process-wide set-up, done once before the first handle is made.
void global_init();

}  // namespace quorvel::cloud::curl
