/*
 * Checks the two build arguments and passes them to NativeBuildSteps::BuildForLinux with a
 * snapshot of the process environment. The toolchain override is a function-local static string
 * guarded by a function-local static mutex, so the setter and the getter may run on different
 * threads. GetEnvironment copies the override once, when a build starts.
 */
#include "NativeExecutableBuilder.h"

#include "NativeBuildPlatform.h"
#include "NativeBuildSteps.h"
#include "common/Errors.h"
#include "compiler/codegen/RuntimeBuildConfiguration.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace ZavikBasic::Compiler {

namespace {

// A null string raises ArgumentNullException before the blank test runs; an empty or
// whitespace-only string raises ArgumentException.
void CheckNotBlank(const QString& value, const QString& name) {
    if (value.isNull()) throw ArgumentNullException(name);
    if (NativeBuildSteps::IsBlank(value))
        throw ArgumentException(
            name, QStringLiteral("The value cannot be an empty string or composed entirely of whitespace."));
}

// The statics are created on first use, so the mutex and the value exist whenever a caller reaches
// them, whatever order other files initialize in.
QMutex& OverrideMutex() {
    static QMutex mutex;
    return mutex;
}

QString& OverrideValue() {
    static QString value;
    return value;
}

}  // namespace

const NativeExecutableBuilder NativeExecutableBuilder::Default;

QString NativeExecutableBuilder::ToolchainRootOverride() {
    QMutexLocker lock(&OverrideMutex());
    return OverrideValue();
}

void NativeExecutableBuilder::SetToolchainRootOverride(const QString& folder) {
    QMutexLocker lock(&OverrideMutex());
    OverrideValue() = folder;
}

void NativeExecutableBuilder::Build(const QString& cSource, const QString& executableFile, TextWriter* output,
                                    BuildMode mode) const {
    CheckNotBlank(cSource, QStringLiteral("cSource"));
    CheckNotBlank(executableFile, QStringLiteral("executableFile"));
    // GetEnvironment is virtual, so a subclass's environment reaches the build steps here.
    NativeBuildSteps::BuildForLinux(cSource, executableFile, output, GetEnvironment(), mode);
}

NativeBuildEnvironment NativeExecutableBuilder::GetEnvironment() const {
    NativeBuildEnvironment environment;
    environment.ApplicationDirectory = NativeBuildPlatform::ApplicationDirectory();
    environment.CurrentDirectory = QDir::currentPath();
    environment.ToolchainRootOverride = ToolchainRootOverride();
    // Empty pieces are dropped, so "/usr/bin::/bin" gives two entries, and an empty or unset PATH
    // gives an empty list.
    environment.SearchPath = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    environment.Sdl2IncludeDirectory = QStringLiteral(ZB_SDL2_INCLUDE_DIRECTORY);
    environment.ConfiguredSourceDirectory = QStringLiteral(ZB_CONFIGURED_SOURCE_DIR);
    return environment;
}

}  // namespace ZavikBasic::Compiler
