#pragma once

// The program-wide unattended flag: set once at start-up by a non-empty first
// command-line argument and never cleared by the program. The run reads it for
// its "Automaticky mod" log line, the notices stay silent while it is set.
bool isUnattended();
void setUnattended(bool unattended);
