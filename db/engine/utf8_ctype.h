#pragma once

#include <locale.h>

namespace engine {

// While it lives, the calling thread's character type is UTF-8. The client
// library turns a UTF-8 file name into the character set of the caller's
// locale before it opens the file; in the C locale that fails for every
// letter beyond ASCII, although the file system's names are UTF-8 anyway.
// Only this thread changes, and only for as long as the object lives.
class Utf8CharacterType {
public:
    Utf8CharacterType();
    ~Utf8CharacterType();
    Utf8CharacterType(const Utf8CharacterType &) = delete;
    Utf8CharacterType &operator=(const Utf8CharacterType &) = delete;

private:
    locale_t m_utf8;
    locale_t m_previous = locale_t(nullptr);
};

} // namespace engine
