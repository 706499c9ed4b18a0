// An executable is reused when nothing that went into it has changed: the fingerprint file
// beside it records what it was built from and the digest of the file that build left, so
// an executable replaced or damaged since is built again.

#include "NativeBuildSteps.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ZavikBasic::Compiler::NativeBuildSteps {

namespace {

const QString kFingerprintSuffix = QStringLiteral(".inputs.sha256");
// Marks the fingerprint's layout; a change of what enters it changes it.
const QByteArray kFingerprintSalt = QByteArrayLiteral("executable 1");

// The file's digest in upper-case hexadecimal, or nothing when it cannot be read.
std::optional<QString> FileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex()).toUpper();
}

// Each part with its length first, so that no two different lists give the same bytes.
void AddPart(QCryptographicHash& hash, const QByteArray& part) {
    hash.addData(QByteArray::number(part.size()) + ':');
    hash.addData(part);
}

}  // namespace

QString ExecutableFingerprintPath(const QString& executableFile) { return executableFile + kFingerprintSuffix; }

QString CalculateExecutableFingerprint(const QByteArray& compilerInput, const QStringList& arguments,
                                       const QStringList& toolPaths, const QString& runtimeLibraryPath) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kFingerprintSalt);
    AddPart(hash, compilerInput);
    AddPart(hash, QByteArray::number(arguments.size()));
    for (const QString& argument : arguments) AddPart(hash, argument.toUtf8());
    // A tool that is missing, or a link that now names another file, counts as a change.
    for (const QString& tool : toolPaths) AddPart(hash, QFileInfo(tool).canonicalFilePath().toUtf8());
    AddPart(hash, FileDigest(runtimeLibraryPath).value_or(QString()).toLatin1());
    return QString::fromLatin1(hash.result().toHex()).toUpper();
}

bool ExecutableIsUpToDate(const QString& executableFile, const QString& fingerprint) {
    QFile file(ExecutableFingerprintPath(executableFile));
    if (!QFileInfo(executableFile).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    // The fingerprint of the inputs, then the digest of the executable that they gave.
    const QStringList lines = QString::fromUtf8(file.read(1024)).split(QLatin1Char('\n'));
    if (lines.size() < 2 || QString::compare(lines[0].trimmed(), fingerprint, Qt::CaseInsensitive) != 0) return false;
    const std::optional<QString> digest = FileDigest(executableFile);
    return digest && QString::compare(lines[1].trimmed(), *digest, Qt::CaseInsensitive) == 0;
}

void WriteExecutableFingerprint(const QString& executableFile, const QString& fingerprint) {
    const std::optional<QString> digest = FileDigest(executableFile);
    if (!digest) return;
    // Only a cache: when it cannot be written, the next build links again.
    QSaveFile file(ExecutableFingerprintPath(executableFile));
    if (file.open(QIODevice::WriteOnly) && file.write((fingerprint + QLatin1Char('\n') + *digest).toUtf8()) >= 0)
        file.commit();
}

}  // namespace ZavikBasic::Compiler::NativeBuildSteps
