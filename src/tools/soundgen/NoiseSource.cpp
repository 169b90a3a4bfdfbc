#include "NoiseSource.h"

namespace kivo::soundgen {

std::uint64_t seedFor(const char* name, std::uint64_t attempt) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char* c = name; *c != '\0'; ++c) {
        hash ^= static_cast<unsigned char>(*c);
        hash *= 0x100000001b3ULL;
    }
    return hash ^ (attempt * 0x9e3779b97f4a7c15ULL);
}

} // namespace kivo::soundgen
