#include "db/engine/configuration.h"

#include "platform/appdir.h"
#include "platform/cp1250.h"
#include "platform/profile.h"

#include <QFileInfo>

namespace engine::config {

QString locateFile()
{
    const QString fromEnvironment = qEnvironmentVariable("DBENGINE_INI");
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).absoluteFilePath();
    return executableDir() + QStringLiteral("dbengine.ini");
}

Configuration read()
{
    Configuration c;
    c.clientLibrary = DefaultClientLibrary;
    const QString file = locateFile();
    const QFileInfo info(file);
    if (!info.isFile())
        return c;
    c.file = file;
    c.folder = info.absolutePath() + u'/';
    for (const QString &section : readProfileSectionNames(file)) {
        const auto lines = readProfileSection(section, file);
        if (section.compare(QLatin1String("ENGINE"), Qt::CaseInsensitive) == 0) {
            for (const auto &line : lines) {
                if (line.first.compare(QLatin1String("CLIENT LIBRARY"), Qt::CaseInsensitive) == 0 &&
                    !line.second.isEmpty())
                    c.clientLibrary = QFile::encodeName(line.second);
            }
            continue;
        }
        Alias alias;
        alias.name = toCp1250(section);
        for (const auto &line : lines) {
            if (line.first.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
                alias.driver = toCp1250(line.second);
            else
                alias.params.append({toCp1250(line.first), toCp1250(line.second)});
        }
        // A section given twice counts once, as the profile reader sees it.
        bool seen = false;
        for (const Alias &other : std::as_const(c.aliases))
            seen = seen || qstricmp(other.name.constData(), alias.name.constData()) == 0;
        if (!seen)
            c.aliases.append(alias);
    }
    return c;
}

const QByteArray *findParam(const ParamList &params, const QByteArray &name)
{
    for (const auto &p : params) {
        if (qstricmp(p.first.constData(), name.constData()) == 0)
            return &p.second;
    }
    return nullptr;
}

} // namespace engine::config
