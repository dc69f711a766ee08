// Writes what the installed program carries beside itself from the one
// source of its manual: the manual pages and the bash completion.
//   velmora-manual page cs|en VERSION FILE
//   velmora-manual completion FILE
#include "app/manual.h"

#include <QFile>
#include <cstdio>

namespace {

int WriteText(const char *path, const QString &text)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.toUtf8()) < 0 || !file.flush()) {
        std::fprintf(stderr, "velmora-manual: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray what = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (what == "page" && argc == 5) {
        const QByteArray language(argv[2]);
        if (language != "cs" && language != "en")
            return 64;
        return WriteText(argv[4], ManualPage(language == "cs" ? ManualLanguage::Czech
                                                                : ManualLanguage::English,
                                             QString::fromUtf8(argv[3])));
    }
    if (what == "completion" && argc == 3)
        return WriteText(argv[2], BashCompletion());
    std::fprintf(stderr, "usage: velmora-manual page cs|en VERSION FILE | completion FILE\n");
    return 64;
}
