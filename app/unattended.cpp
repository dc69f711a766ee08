#include "app/unattended.h"

namespace {
bool g_unattended = false;
}

bool isUnattended()
{
    return g_unattended;
}

void setUnattended(bool unattended)
{
    g_unattended = unattended;
}
