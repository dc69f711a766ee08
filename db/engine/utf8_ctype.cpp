/*
 * Switches the calling thread to a UTF-8 C locale while the object lives, then restores the
 * previous one.
 */
#include "db/engine/utf8_ctype.h"

namespace engine {

Utf8CharacterType::Utf8CharacterType()
    : m_utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr)))
{
    if (m_utf8)
        m_previous = uselocale(m_utf8);
}

Utf8CharacterType::~Utf8CharacterType()
{
    if (!m_utf8)
        return;
    uselocale(m_previous);
    freelocale(m_utf8);
}

} // namespace engine
