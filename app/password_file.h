#pragma once

#include <QString>
#include <optional>

// The password of --password-file: the first line of a regular file that
// nobody but its owner may read. A password on the command line would show
// to every user of the machine; a file others can read would too.
struct PasswordFile {
    std::optional<QString> password; // the first line, without its line end
    QString problem;                 // Czech, one sentence, when it was refused
};

PasswordFile ReadPasswordFile(const QString &path);
