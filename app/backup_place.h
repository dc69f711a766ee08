#pragma once

#include <QString>

// Where a backup written on this machine is made before it gets its name: a
// folder of its own inside the target folder, which nobody else can look into
// or plant anything in, under a file name nobody can predict. The finished
// file is then moved to its name in the target folder without replacing
// whatever may be there, so that no link or file planted under that name in a
// folder others can write to takes the writes or loses its content.
class BackupPlace {
public:
    BackupPlace() = default;
    ~BackupPlace();
    BackupPlace(const BackupPlace &) = delete;
    BackupPlace &operator=(const BackupPlace &) = delete;

    // Makes the private folder in folder for a backup named fileName (a plain
    // name, no folder in it). ownProcess: this process writes the file (an
    // embedded engine); otherwise a server on this machine does, which may run
    // as another user. False with the reason (Czech) when it cannot be made
    // or the name is already taken.
    bool prepare(const QString &folder, const QString &fileName, bool ownProcess, QString *reason);
    // The path the writer is given.
    QString workPath() const { return m_workPath; }
    // The size of the written file; -1 when there is none or it is not a
    // regular file.
    qint64 writtenSize() const;
    // Moves the written file to its name, never over anything already there.
    // False with the reason (Czech).
    bool publish(QString *reason);
    // Removes the private folder with the file in it; nothing once published.
    void discard();

private:
    int m_folder = -1;  // the target folder
    int m_private = -1; // the private folder in it
    QString m_privateName;
    QString m_workName;
    QString m_fileName;
    QString m_target; // the file's path when published
    QString m_workPath;
};

// Why a server on this machine, which opens the backup by its path, could be
// led to write elsewhere through folder of the given mode: anybody may write
// to it and it lacks the sticky bit (Czech); an empty text when it cannot.
QString RedirectionProblem(const QString &folder, unsigned mode);

// The backup file's name for an alias: characters that could lead out of the
// folder or break a line (separators, control characters) become "_".
QString BackupNameOfAlias(const QString &alias);
