/*
 * Keeps the runtime's static library in step with its input files through a fingerprint file
 * beside it. EnsureRuntimeLibraryForLinux checks freshness, takes a lock shared by all processes,
 * checks again, and only then calls BuildRuntimeLibraryForLinux. That function removes the old
 * library, compiles the runtime source with clang, and archives the object in a private temporary
 * folder. It then renames the archive into place and writes the fingerprint last. The fingerprint
 * is a SHA-256 over a salt and each input's file name and content digest, in upper-case
 * hexadecimal.
 */
#include "NativeBuildSteps.h"

#include "NativeBuildExceptions.h"
#include "NativeBuildPlatform.h"
#include "common/Errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ZavikBasic::Compiler::NativeBuildSteps {

namespace {

const QString kFingerprintSuffix = QStringLiteral(".inputs.sha256");
// Marks the fingerprint's layout; a change of the algorithm changes it.
const QByteArray kFingerprintSalt = QByteArrayLiteral("3");

// Throws rather than returning empty bytes, so an unreadable input cannot hash like an empty file.
QByteArray ReadAllBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOException(QStringLiteral("Could not read '") + path + QStringLiteral("': ") + file.errorString());
    return file.readAll();
}

}  // namespace

bool RuntimeLibraryCanBeRebuilt(const QString& headerPath, const QString& runtimeSourcePath) {
    return QFileInfo(headerPath).isFile() && QFileInfo(runtimeSourcePath).isFile();
}

bool RuntimeLibraryNeedsRebuild(const QString& libraryPath, const QStringList& inputPaths) {
    for (const QString& input : inputPaths) {
        // Blank paths are refused before anything is read, even when the library is missing.
        if (IsBlank(input))
            throw ArgumentException(
                QStringLiteral("runtimeInputPath"),
                QStringLiteral("The value cannot be an empty string or composed entirely of whitespace."));
    }
    // A rebuild is needed when the library, any input or the fingerprint is missing, or when the
    // recorded fingerprint differs from one computed now.
    if (!QFileInfo(libraryPath).isFile()) return true;
    for (const QString& input : inputPaths) {
        if (!QFileInfo(input).isFile()) return true;
    }
    const QString fingerprintPath = libraryPath + kFingerprintSuffix;
    if (!QFileInfo(fingerprintPath).isFile()) return true;
    // Trimmed and compared without regard to case, so a trailing newline or lower-case hex still
    // matches.
    const QString recorded = QString::fromUtf8(ReadAllBytes(fingerprintPath)).trimmed();
    return QString::compare(recorded, CalculateRuntimeLibraryFingerprint(inputPaths), Qt::CaseInsensitive) != 0;
}

QString CalculateRuntimeLibraryFingerprint(const QStringList& inputPaths) {
    // Only names and contents count: touching, moving or renaming the folder changes nothing.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kFingerprintSalt);
    // Order counts: the same inputs listed in another order give another fingerprint.
    for (const QString& input : inputPaths) {
        hash.addData(QFileInfo(input).fileName().toUtf8());
        // Each file's content enters as its raw 32-byte digest.
        hash.addData(QCryptographicHash::hash(ReadAllBytes(input), QCryptographicHash::Sha256));
    }
    return QString::fromLatin1(hash.result().toHex()).toUpper();
}

void WriteRuntimeLibraryFingerprint(const QString& libraryPath, const QStringList& inputPaths) {
    const QString path = libraryPath + kFingerprintSuffix;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old fingerprint. Any failure throws.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(CalculateRuntimeLibraryFingerprint(inputPaths).toUtf8()) < 0 ||
        !file.commit())
        throw IOException(QStringLiteral("Could not write '") + path + QStringLiteral("': ") + file.errorString());
}

void EnsureRuntimeLibraryForLinux(const QString& clangPath, const QString& archiverPath,
                                  const QString& runtimeDirectory, const QString& runtimeSourcePath,
                                  const QString& libraryPath, const NativeBuildEnvironment& environment,
                                  TextWriter* output) {
    const QStringList inputPaths = GetRuntimeInputPaths(runtimeDirectory);
    // Checked first without the lock, so an up-to-date library costs no locking.
    if (!RuntimeLibraryNeedsRebuild(libraryPath, inputPaths)) return;
    // The folder must exist before the lock file can be created in it.
    CreateFolder(QFileInfo(libraryPath).path());
    // One rebuild at a time, across processes; a build that waited finds the library fresh
    // and reuses it.
    const NativeBuildPlatform::FileLock lock(libraryPath + QStringLiteral(".lock"));
    // Checked again under the lock, because another process may have rebuilt the library while
    // this one waited.
    if (!RuntimeLibraryNeedsRebuild(libraryPath, inputPaths)) return;
    Report(output, QStringLiteral("Rebuilding runtime library '") + libraryPath +
                       QStringLiteral("' because it is missing or out of date."));
    BuildRuntimeLibraryForLinux(clangPath, archiverPath, runtimeDirectory, runtimeSourcePath, libraryPath, inputPaths,
                                environment, output);
}

void BuildRuntimeLibraryForLinux(const QString& clangPath, const QString& archiverPath, const QString& runtimeDirectory,
                                 const QString& runtimeSourcePath, const QString& libraryPath,
                                 const QStringList& inputPaths, const NativeBuildEnvironment& environment,
                                 TextWriter* output) {
    const QFileInfo library(libraryPath);
    // Removed first: a failing step leaves no library, and the stale fingerprint makes the
    // next build try again.
    DeleteFileIfPresent(libraryPath);
    CreateFolder(library.path());

    const QString sdlInclude = environment.Sdl2IncludeDirectory;
    EnsureDirectoryExists(sdlInclude,
                          QStringLiteral("SDL2 headers were not found. Install libsdl2-dev (scripts/setup.sh does) "
                                         "before building the runtime library.") +
                              QStringLiteral(" (expected at '") + sdlInclude + QStringLiteral("')"));

    // The object and the archive are made in a folder of this build's own and the archive
    // is renamed into place, so no build ever sees a half-written library.
    const QTemporaryDir work(Combine(library.path(), QStringLiteral(".runtime-build-XXXXXX")));
    if (!work.isValid())
        throw IOException(QStringLiteral("Could not create a temporary folder in '") + library.path() +
                          QStringLiteral("': ") + work.errorString());
    // For a library named runtime.a, the object is runtime.o.
    const QString objectPath = Combine(work.path(), library.completeBaseName() + QStringLiteral(".o"));
    const QString archivePath = Combine(work.path(), library.fileName());

    Report(output, QStringLiteral("Compiling runtime library '") + libraryPath + QStringLiteral("'."));
    QStringList compileArguments;
    AddLinuxClangCompilationArguments(compileArguments);
    // SDL's headers come before the runtime folder in the include search order.
    compileArguments << QStringLiteral("-I") << sdlInclude << QStringLiteral("-I") << runtimeDirectory;
    compileArguments << LoadRuntimeCompileFlags(runtimeDirectory);
    // The flags from the runtime folder come before -c, so they apply to this compilation.
    compileArguments << QStringLiteral("-c") << runtimeSourcePath << QStringLiteral("-o") << objectPath;
    RunTool(clangPath, compileArguments, libraryPath, output);

    Report(output, QStringLiteral("Archiving runtime library '") + libraryPath + QStringLiteral("'."));
    // In ar's rcs, r adds or replaces the member, c creates the archive without a warning, and s
    // writes the symbol index.
    RunTool(archiverPath, {QStringLiteral("rcs"), archivePath, objectPath}, libraryPath, output);

    // On POSIX, rename puts the target in place in one step, so other builds see either no library
    // or the whole new one, never a partial file.
    if (std::rename(QFile::encodeName(archivePath).constData(), QFile::encodeName(libraryPath).constData()) != 0)
        throw IOException(QStringLiteral("Could not move the runtime library into '") + libraryPath +
                          QStringLiteral("': ") + QString::fromLocal8Bit(std::strerror(errno)));
    // Written after the library: a fresh fingerprint always stands beside a whole library.
    WriteRuntimeLibraryFingerprint(libraryPath, inputPaths);
}

}  // namespace ZavikBasic::Compiler::NativeBuildSteps
