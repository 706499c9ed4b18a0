#pragma once
// File paths are handled as full paths ('.' and '..' resolved, relative paths taken
// against the current directory) and compared by one rule: ordinal and case-sensitive,
// because Linux file systems are.

#include <QString>
#include <cstddef>

namespace ZavikBasic::Paths {

// The full form of a path; a relative path is taken against baseDirectory, or the
// current directory when baseDirectory is empty.
QString GetFullPath(const QString& path, const QString& baseDirectory = QString());

// The directory part of a path ("" when it has none).
QString GetDirectoryName(const QString& path);

bool Equal(const QString& a, const QString& b) noexcept;  // compares full paths
std::size_t Hash(const QString& path) noexcept;

struct PathHash {
    std::size_t operator()(const QString& p) const noexcept { return Hash(p); }
};
struct PathEqual {
    bool operator()(const QString& a, const QString& b) const noexcept { return Equal(a, b); }
};

}  // namespace ZavikBasic::Paths
