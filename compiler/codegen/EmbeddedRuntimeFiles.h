#pragma once
// Runtime files compiled into the toolchain from the ZavikBasicRuntime folder (generated at
// build time by EmbedRuntimeFiles.cmake). Each is absent when its file did not exist when the
// toolchain was built.

#include <QByteArray>
#include <optional>

namespace ZavikBasic::Compiler {

// ZavikBasicRuntime/ZavikBasicRuntime.h, the resource "ZavikBasicRuntime.ZavikBasicRuntime.h".
std::optional<QByteArray> EmbeddedRuntimeHeader();

// ZavikBasicRuntime/link-libraries.txt.
std::optional<QByteArray> EmbeddedRuntimeLinkLibraries();

}  // namespace ZavikBasic::Compiler
