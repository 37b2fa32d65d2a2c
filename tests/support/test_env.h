#pragma once
// A private place for one test program's files: preferences and documents are
// redirected into a temporary folder so no test touches the user's own data.
#include <QString>
#include <QTemporaryDir>

class TestEnv
{
public:
    TestEnv();
    // Folder that stands in for the documents folder.
    QString documentsDir() const;
    // A path inside the temporary folder.
    QString path(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
