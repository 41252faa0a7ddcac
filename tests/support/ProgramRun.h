#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A program the tests start (pixlorn-cli, ImageMagick) run to its end, and what it said.
struct ProgramRun {
    int exitCode = -1; // -1: it crashed or did not end within a minute
    QByteArray out;
    QString err;
};

// Runs program with args on the offscreen platform; runtimeDir, when given, is its
// XDG_RUNTIME_DIR (Qt warns on standard error about a missing one).
inline ProgramRun runProgram(const QString &program, const QStringList &args,
                             const QString &runtimeDir = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!runtimeDir.isEmpty())
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
