#include "SystemFunctionFacts.h"

#include "RecordSupport.h"
#include "common/Errors.h"
#include "common/Names.h"

#include <QStringList>
#include <array>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace ZavikBasic::Compiler {

using namespace RecordSupport;

std::size_t SystemFunctionParameter::Hash() const noexcept {
    std::size_t h = HashOf(Name);
    Combine(h, std::size_t(Type));
    Combine(h, std::size_t(ArrayRank));
    return h;
}

QString SystemFunctionParameter::ToString() const {
    return RecordText(QStringLiteral("SystemFunctionParameter"),
                      {QStringLiteral("Name = ") + Name, QStringLiteral("Type = ") + SemanticTypeName(Type),
                       QStringLiteral("ArrayRank = ") + QString::number(ArrayRank)});
}

std::size_t SystemFunctionSignature::Hash() const noexcept {
    std::size_t h = std::size_t(Function);
    Combine(h, std::size_t(ResultType));
    Combine(h, HashOf(Parameters));
    Combine(h, HashOf(ResultUserDefinedTypeName));
    return h;
}

QString SystemFunctionSignature::ToString() const {
    return RecordText(
        QStringLiteral("SystemFunctionSignature"),
        {QStringLiteral("Function = ") + SystemFunctionFacts::GetDisplayName(Function),
         QStringLiteral("ResultType = ") + SemanticTypeName(ResultType),
         QStringLiteral("Parameters = ") + ListText(Parameters, [](const auto& p) { return p.ToString(); }),
         QStringLiteral("ResultUserDefinedTypeName = ") + TextOf(ResultUserDefinedTypeName)});
}

namespace {

using F = eSystemFunction;
using T = eSemanticType;
using Params = std::vector<SystemFunctionParameter>;

SystemFunctionParameter Param(const char* name, T type, std::int32_t rank = 0) {
    return SystemFunctionParameter{QString::fromLatin1(name), type, rank};
}
SystemFunctionParameter Int(const char* name) { return Param(name, T::Integer); }
SystemFunctionParameter Dbl(const char* name) { return Param(name, T::Double); }
SystemFunctionParameter Flt(const char* name) { return Param(name, T::Float); }
SystemFunctionParameter Str(const char* name) { return Param(name, T::String); }
SystemFunctionParameter Bool(const char* name) { return Param(name, T::Boolean); }
SystemFunctionParameter Object(const char* name) { return Param(name, T::UserDefined); }
// An array variable of any element type and rank (ArrayLen, Resize); the analyzer checks it.
SystemFunctionParameter AnyArray(const char* name) { return Param(name, T::Unknown); }
SystemFunctionParameter IntArray(const char* name) { return Param(name, T::Integer, 1); }

const Params None;

class Catalogue {
public:
    Catalogue() {
        Fill();
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (!m_entries[i]) throw InvalidOperationException(QStringLiteral("Missing system function '") +
                                                               SystemFunctionName(F(i)) + QStringLiteral("'"));
    }

    const SystemFunctionSignatureList* Find(F function) const {
        const auto index = std::size_t(function);
        return index < m_entries.size() ? &m_entries[index] : nullptr;
    }

private:
    void Add(F function, T result, std::initializer_list<Params> overloads,
             std::optional<QString> resultTypeName = std::nullopt) {
        auto list = std::make_shared<std::vector<SystemFunctionSignature>>();
        for (const Params& parameters : overloads)
            list->push_back(SystemFunctionSignature{function, result,
                                                    std::make_shared<const Params>(parameters), resultTypeName});
        m_entries[std::size_t(function)] = std::move(list);
    }
    void AddRecord(F function, const QString& typeName, std::initializer_list<Params> overloads) {
        Add(function, T::UserDefined, overloads, typeName);
    }

    void Fill();

    std::array<SystemFunctionSignatureList, SystemFunctionCount> m_entries;
};

// One row per member in the order of eSystemFunction; overloads in ascending parameter count.
void Catalogue::Fill() {
    Add(F::Cls, T::Void, {None});
    Add(F::ClearBufferTarget, T::Void, {None});
    Add(F::ClearClipRegion, T::Void, {None});
    Add(F::ArrayLen, T::Integer, {{AnyArray("arrayReference")}, {AnyArray("arrayReference"), Int("dimension")}});
    Add(F::Resize, T::Void, {{AnyArray("arrayReference"), Int("size")}});
    Add(F::Terminate, T::Void, {None, {Int("exitCode")}});
    Add(F::CreateBuffer, T::Integer, {{Int("width"), Int("height")}});
    Add(F::Free, T::Void, {{Object("objectValue")}});
    Add(F::MilliSecs, T::Integer, {None});
    Add(F::OpenFile, T::Integer, {{Str("fileName")}, {Str("fileName"), Bool("writeable")}});
    Add(F::AppDir, T::String, {None});
    Add(F::CurrentDir, T::String, {None});
    Add(F::SetCurrentDir, T::Void, {{Str("path")}});
    Add(F::HomeDir, T::String, {None});
    Add(F::DocumentsDir, T::String, {None});
    Add(F::DesktopDir, T::String, {None});
    Add(F::AppDataDir, T::String, {None});
    Add(F::TempDir, T::String, {None});
    Add(F::FileDir, T::String, {{Str("path")}});
    Add(F::FileName, T::String, {{Str("path")}});
    Add(F::FileExt, T::String, {{Str("path")}});
    Add(F::StripExt, T::String, {{Str("path")}});
    Add(F::PathCombine, T::String, {{Str("basePath"), Str("part")}});
    Add(F::ReadLine, T::String, {{Int("fileHandle")}});
    Add(F::WriteLine, T::Void, {{Int("fileHandle"), Str("value")}});
    Add(F::DebugPrint, T::Void, {{Str("text")}});
    Add(F::ReadByte, T::Integer, {{Int("fileHandle")}});
    Add(F::WriteByte, T::Void, {{Int("fileHandle"), Int("value")}});
    Add(F::ReadWord, T::Integer, {{Int("fileHandle")}});
    Add(F::WriteWord, T::Void, {{Int("fileHandle"), Int("value")}});
    Add(F::ReadDword, T::Integer, {{Int("fileHandle")}});
    Add(F::WriteDword, T::Void, {{Int("fileHandle"), Int("value")}});
    Add(F::ReadFloat, T::Float, {{Int("fileHandle")}});
    Add(F::WriteFloat, T::Void, {{Int("fileHandle"), Flt("value")}});
    Add(F::ReadDouble, T::Double, {{Int("fileHandle")}});
    Add(F::WriteDouble, T::Void, {{Int("fileHandle"), Dbl("value")}});
    Add(F::FileSeek, T::Void, {{Int("fileHandle"), Int("position")}});
    Add(F::FileSize, T::Integer, {{Int("fileHandle")}});
    Add(F::FileTell, T::Integer, {{Int("fileHandle")}});
    Add(F::FileExists, T::Boolean, {{Str("fileName")}});
    Add(F::DeleteFile, T::Boolean, {{Str("fileName")}});
    Add(F::EndOfFile, T::Boolean, {{Int("fileHandle")}});
    Add(F::CloseFile, T::Void, {{Int("fileHandle")}});
    AddRecord(F::LoadTiledMap, QStringLiteral("TiledMap"), {{Str("fileName")}});
    Add(F::Min, T::Double, {{Dbl("left"), Dbl("right")}});
    Add(F::Max, T::Double, {{Dbl("left"), Dbl("right")}});
    Add(F::Lerp, T::Double, {{Dbl("startValue"), Dbl("endValue"), Dbl("amount")}});
    Add(F::Slerp, T::Double, {{Dbl("startValue"), Dbl("endValue"), Dbl("amount")}});
    Add(F::Floor, T::Integer, {{Dbl("value")}});
    Add(F::Ceil, T::Integer, {{Dbl("value")}});
    Add(F::Round, T::Integer, {{Dbl("value")}});
    Add(F::Sqrt, T::Double, {{Dbl("value")}});
    Add(F::Pow, T::Double, {{Dbl("baseValue"), Dbl("exponent")}});
    Add(F::RndFloat, T::Float, {None});
    Add(F::RndDouble, T::Double, {None});
    Add(F::Rnd, T::Double, {None, {Dbl("maxValue")}, {Dbl("minValue"), Dbl("maxValue")}});
    Add(F::Rand, T::Integer, {{Int("maxValue")}, {Int("minValue"), Int("maxValue")}});
    Add(F::SeedRnd, T::Void, {{Int("seed")}});
    Add(F::RndSeed, T::Integer, {None});
    Add(F::FrameDelta, T::Double, {None});
    Add(F::MaxFps, T::Void, {{Int("fps")}});
    Add(F::Flip, T::Void, {None});
    Add(F::Graphics, T::Void, {{Int("width"), Int("height")}, {Int("width"), Int("height"), Bool("fullscreen")}});
    Add(F::ScaleWindow, T::Void, {{Int("scale")}});
    Add(F::ScreenWidth, T::Integer, {None});
    Add(F::ScreenHeight, T::Integer, {None});
    Add(F::SetDrawColor, T::Void, {
            {Dbl("red"), Dbl("green"), Dbl("blue")},
            {Dbl("red"), Dbl("green"), Dbl("blue"), Dbl("alpha")}
        });
    Add(F::DrawCircle, T::Void, {{Int("x"), Int("y"), Int("radius"), Int("segments")}});
    Add(F::DrawRect, T::Void, {{Int("x"), Int("y"), Int("width"), Int("height")}});
    Add(F::DrawFilledRect, T::Void, {{Int("x"), Int("y"), Int("width"), Int("height")}});
    Add(F::DrawLine, T::Void, {{Int("x1"), Int("y1"), Int("x2"), Int("y2")}});
    Add(F::HidePointer, T::Void, {None});
    Add(F::StartTextInput, T::Void, {None});
    Add(F::StopTextInput, T::Void, {None});
    Add(F::ClearTextInput, T::Void, {None});
    Add(F::SetTextInput, T::Void, {{Str("value")}});
    Add(F::GetTextInput, T::String, {None});
    Add(F::KeyDown, T::Boolean, {{Int("keyCode")}});
    Add(F::KeyHit, T::Boolean, {{Int("keyCode")}});
    Add(F::JoyCount, T::Integer, {None});
    Add(F::JoyConnected, T::Boolean, {{Int("joy")}});
    Add(F::JoyName, T::String, {{Int("joy")}});
    Add(F::JoyButtonDown, T::Boolean, {{Int("joy"), Int("button")}});
    Add(F::JoyButtonHit, T::Boolean, {{Int("joy"), Int("button")}});
    Add(F::JoyAxis, T::Double, {{Int("joy"), Int("axis")}});
    Add(F::MouseButton, T::Boolean, {{Int("buttonIndex")}});
    Add(F::MouseHit, T::Boolean, {{Int("buttonIndex")}});
    Add(F::MouseX, T::Integer, {None});
    Add(F::MouseY, T::Integer, {None});
    Add(F::LoadFont, T::Integer, {{Str("fontPath"), Int("fontSize")}});
    Add(F::DrawText, T::Void, {{Int("fontReference"), Int("x"), Int("y"), Str("text")}});
    Add(F::FreeFont, T::Void, {{Int("fontReference")}});
    Add(F::SetTextAlign, T::Void, {{Dbl("horizontal"), Dbl("vertical")}});
    Add(F::SetTextColor, T::Void, {{Dbl("red"), Dbl("green"), Dbl("blue")}});
    Add(F::LoadSprite, T::Integer, {{Str("imageName"), Int("frameWidth"), Int("frameHeight")}});
    Add(F::LoadSfx, T::Integer, {{Str("soundPath")}});
    Add(F::PlayBGM, T::Void, {{Str("songPath")}, {Str("songPath"), Bool("loop")}});
    Add(F::PlayVideo, T::Void, {{Str("videoPath")}, {Str("videoPath"), Bool("skippable")}});
    Add(F::SetBgmVolume, T::Void, {{Flt("volume")}});
    Add(F::PlaySfx, T::Void, {{Int("sfxReference")}});
    Add(F::LoopSfx, T::Void, {{Int("sfxReference"), Bool("loop")}});
    Add(F::LoadImage, T::Integer, {{Str("imageName")}});
    Add(F::CreateImage, T::Integer, {{Int("width"), Int("height")}});
    Add(F::LoadImagePixels, T::Void, {{Int("imageReference"), IntArray("pixels")}});
    Add(F::UpdateImagePixels, T::Void, {{Int("imageReference"), IntArray("pixels")}});
    Add(F::DrawBuffer, T::Void, {{Int("bufferReference"), Int("x"), Int("y")}});
    Add(F::DrawBufferSub, T::Void, {
            {Int("bufferReference"), Int("x"), Int("y"), Int("srcX"),
             Int("srcY"), Int("srcWidth"), Int("srcHeight")}
        });
    Add(F::DrawImage, T::Void, {{Int("imageReference"), Int("x"), Int("y")}});
    Add(F::DrawImageEx, T::Void, {
            {Int("imageReference"), Int("x"), Int("y"), Dbl("rotation")},
            {Int("imageReference"), Int("x"), Int("y"), Dbl("rotation"), Dbl("scale")}
        });
    Add(F::DrawImageSub, T::Void, {
            {Int("imageReference"), Int("x"), Int("y"), Int("srcX"), Int("srcY"), Int("srcWidth"), Int("srcHeight")}
        });
    Add(F::DrawNineSlice, T::Void, {
            {Int("imageReference"), Int("x"), Int("y"), Int("width"), Int("height"),
             Int("marginRight"), Int("marginBottom"), Int("marginLeft"), Int("marginTop")},
            {Int("imageReference"), Int("x"), Int("y"), Int("width"), Int("height"),
             Int("marginRight"), Int("marginBottom"), Int("marginLeft"), Int("marginTop"), Bool("repeat")}
        });
    Add(F::DrawSprite, T::Void, {{Int("spriteReference"), Int("frameIndex"), Int("x"), Int("y")}});
    Add(F::DrawSpriteEx, T::Void, {
            {Int("spriteReference"), Int("frameIndex"), Int("x"), Int("y"), Dbl("rotation")},
            {Int("spriteReference"), Int("frameIndex"), Int("x"), Int("y"), Dbl("rotation"), Dbl("scale")}
        });
    Add(F::FreeBuffer, T::Void, {{Int("bufferReference")}});
    Add(F::FreeImage, T::Void, {{Int("imageReference")}});
    Add(F::FreeSprite, T::Void, {{Int("spriteReference")}});
    Add(F::FreeSfx, T::Void, {{Int("sfxReference")}});
    Add(F::PauseSfx, T::Void, {{Int("sfxReference")}});
    Add(F::ResumeSfx, T::Void, {{Int("sfxReference")}});
    Add(F::SetSfxPan, T::Void, {{Int("sfxReference"), Flt("pan")}});
    Add(F::SetSfxSpeed, T::Void, {{Int("sfxReference"), Dbl("speed")}});
    Add(F::SetSfxVolume, T::Void, {{Int("sfxReference"), Flt("volume")}});
    Add(F::StopBGM, T::Void, {None});
    Add(F::StopSfx, T::Void, {{Int("sfxReference")}});
    Add(F::ShowPointer, T::Void, {None});
    Add(F::SetAppTitle, T::Void, {{Str("title")}});
    Add(F::SetClsColor, T::Void, {{Dbl("red"), Dbl("green"), Dbl("blue")}});
    Add(F::SetVSync, T::Void, {{Bool("enabled")}});
    Add(F::SetDefaultBlendMode, T::Void, {{Int("mode")}});
    Add(F::SetDefaultScaleMode, T::Void, {{Int("mode")}});
    Add(F::SetBufferTarget, T::Void, {{Int("bufferReference")}});
    Add(F::SetClipRegion, T::Void, {{Int("x"), Int("y"), Int("width"), Int("height")}});
    Add(F::PushDrawState, T::Void, {None});
    Add(F::PopDrawState, T::Void, {None});
    Add(F::ResetDrawState, T::Void, {None});
    Add(F::SetDrawOffset, T::Void, {{Int("x"), Int("y")}});
    Add(F::SetDrawRotation, T::Void, {{Dbl("rotation")}});
    Add(F::CreateParticleSystem, T::Integer, {{Int("capacity")}});
    Add(F::FreeParticleSystem, T::Void, {{Int("system")}});
    Add(F::SetParticleImage, T::Void, {{Int("system"), Int("image")}});
    Add(F::SetParticleLife, T::Void, {{Int("system"), Dbl("minimum"), Dbl("maximum")}});
    Add(F::SetParticleSpeed, T::Void, {{Int("system"), Dbl("minimum"), Dbl("maximum")}});
    Add(F::SetParticleDirection, T::Void, {{Int("system"), Dbl("minimumDegrees"), Dbl("maximumDegrees")}});
    Add(F::SetParticleGravity, T::Void, {{Int("system"), Dbl("x"), Dbl("y")}});
    Add(F::SetParticleSize, T::Void, {{Int("system"), Dbl("minimumScale"), Dbl("maximumScale")}});
    Add(F::SetParticleAttraction, T::Void, {{Int("system"), Dbl("strength")}});
    Add(F::SetParticleBounds, T::Void, {
            {Int("system"), Int("x"), Int("y"), Int("width"), Int("height"), Dbl("bounce")}
        });
    Add(F::EmitParticles, T::Void, {{Int("system"), Int("count"), Int("x"), Int("y")}});
    Add(F::UpdateParticles, T::Void, {{Int("system"), Dbl("seconds")}});
    Add(F::DrawParticles, T::Void, {{Int("system")}});
    Add(F::ParticleCount, T::Integer, {{Int("system")}});
    Add(F::ClearParticles, T::Void, {{Int("system")}});
    Add(F::CreatePhysicsWorld, T::Integer, {{Dbl("gravityX"), Dbl("gravityY")}});
    Add(F::FreePhysicsWorld, T::Void, {{Int("world")}});
    Add(F::SetPhysicsGravity, T::Void, {{Int("world"), Dbl("x"), Dbl("y")}});
    Add(F::CreatePhysicsBox, T::Integer, {
            {Int("world"), Int("x"), Int("y"), Int("width"), Int("height"), Bool("isStatic")}
        });
    Add(F::CreatePhysicsCircle, T::Integer, {{Int("world"), Int("x"), Int("y"), Int("radius"), Bool("isStatic")}});
    Add(F::FreePhysicsBody, T::Void, {{Int("body")}});
    Add(F::SetBodyPosition, T::Void, {{Int("body"), Int("x"), Int("y")}});
    Add(F::SetBodyVelocity, T::Void, {{Int("body"), Dbl("x"), Dbl("y")}});
    Add(F::SetBodyRotation, T::Void, {{Int("body"), Dbl("rotation")}});
    Add(F::SetBodyAngularVelocity, T::Void, {{Int("body"), Dbl("angularVelocity")}});
    Add(F::SetBodyRotationLocked, T::Void, {{Int("body"), Bool("locked")}});
    Add(F::SetBodyStatic, T::Void, {{Int("body"), Bool("isStatic")}});
    Add(F::SetBodyCollisionFilter, T::Void, {{Int("body"), Int("categoryFlags"), Int("maskFlags")}});
    Add(F::SetBodyRestitution, T::Void, {{Int("body"), Dbl("restitution")}});
    Add(F::SetBodyFriction, T::Void, {{Int("body"), Dbl("friction")}});
    Add(F::UpdatePhysics, T::Void, {{Int("world"), Dbl("seconds")}});
    Add(F::BodyX, T::Integer, {{Int("body")}});
    Add(F::BodyY, T::Integer, {{Int("body")}});
    Add(F::BodyVelocityX, T::Double, {{Int("body")}});
    Add(F::BodyVelocityY, T::Double, {{Int("body")}});
    Add(F::BodyRotation, T::Double, {{Int("body")}});
    Add(F::BodyAngularVelocity, T::Double, {{Int("body")}});
    Add(F::BodyIsColliding, T::Boolean, {{Int("body")}});
    Add(F::BodyCollisionCount, T::Integer, {{Int("body")}});
    Add(F::BodyCollisionOther, T::Integer, {{Int("body"), Int("index")}});
    Add(F::PhysicsCollisionCount, T::Integer, {{Int("world")}});
    Add(F::PhysicsCollisionBodyA, T::Integer, {{Int("world"), Int("index")}});
    Add(F::PhysicsCollisionBodyB, T::Integer, {{Int("world"), Int("index")}});
    Add(F::SetImageColorMod, T::Void, {
            {Int("imageReference"), Int("red"), Int("green"), Int("blue"), Int("alpha")}
        });
    Add(F::SetImageHotspot, T::Void, {{Int("imageReference"), Int("x"), Int("y")}});
    Add(F::SetImageBlendMode, T::Void, {{Int("imageReference"), Int("mode")}});
    Add(F::SetImageScaleMode, T::Void, {{Int("imageReference"), Int("mode")}});
    Add(F::SetSpriteColorMod, T::Void, {
            {Int("spriteReference"), Int("red"), Int("green"), Int("blue"), Int("alpha")}
        });
    Add(F::SetSpriteBlendMode, T::Void, {{Int("spriteReference"), Int("mode")}});
    Add(F::SetSpriteScaleMode, T::Void, {{Int("spriteReference"), Int("mode")}});
    Add(F::SetSpriteHotspot, T::Void, {{Int("spriteReference"), Int("x"), Int("y")}});
    Add(F::GetImageHotspotX, T::Integer, {{Int("imageReference")}});
    Add(F::GetImageHotspotY, T::Integer, {{Int("imageReference")}});
    Add(F::GetSpriteHotspotX, T::Integer, {{Int("spriteReference")}});
    Add(F::GetSpriteHotspotY, T::Integer, {{Int("spriteReference")}});
    Add(F::ImageWidth, T::Integer, {{Int("imageReference")}});
    Add(F::ImageHeight, T::Integer, {{Int("imageReference")}});
    Add(F::Str, T::String, {{Dbl("value")}});
    Add(F::StringLen, T::Integer, {{Str("text")}});
    Add(F::Asc, T::Integer, {{Str("text"), Int("offset")}});
    Add(F::ToBoolean, T::Boolean, {{Str("text")}});
    Add(F::ToDouble, T::Double, {{Str("text")}});
    Add(F::ToFloat, T::Float, {{Str("text")}});
    Add(F::ToInt, T::Integer, {{Str("text")}});
    Add(F::Left, T::String, {{Str("text"), Int("length")}});
    Add(F::Right, T::String, {{Str("text"), Int("length")}});
    Add(F::Mid, T::String, {{Str("text"), Int("offset"), Int("characters")}});
    Add(F::Replace, T::String, {{Str("text"), Str("find"), Str("replaceWith")}});
    Add(F::Instr, T::Integer, {{Str("text"), Str("searchFor"), Int("offset")}});
    Add(F::StrPos, T::Integer, {
            {Str("text"), Str("searchFor")},
            {Str("text"), Str("searchFor"), Bool("caseSensitive")}
        });
    Add(F::ChrPos, T::Integer, {
            {Str("text"), Str("character")},
            {Str("text"), Str("character"), Bool("caseSensitive")}
        });
    Add(F::Upper, T::String, {{Str("text")}});
    Add(F::Lower, T::String, {{Str("text")}});
    Add(F::Trim, T::String, {{Str("text")}});
}

const Catalogue& TheCatalogue() {
    static const Catalogue catalogue;
    return catalogue;
}

// The display names ("AppDir$") and runtime symbols of the members, from their list. A suffix
// belongs to the name and does not follow the result type (RndFloat# returns Float).
const char* const DisplayNames[] = {
#define ZB_SF_DISPLAY_NAME(member, text, reserved, symbol) text,
    ZB_SYSTEM_FUNCTIONS(ZB_SF_DISPLAY_NAME)
#undef ZB_SF_DISPLAY_NAME
};
const char* const RuntimeSymbols[] = {
#define ZB_SF_RUNTIME_SYMBOL(member, text, reserved, symbol) symbol,
    ZB_SYSTEM_FUNCTIONS(ZB_SF_RUNTIME_SYMBOL)
#undef ZB_SF_RUNTIME_SYMBOL
};
static_assert(std::size(DisplayNames) == SystemFunctionCount && std::size(RuntimeSymbols) == SystemFunctionCount);

bool IsMember(F function) { return int(function) >= 0 && int(function) < SystemFunctionCount; }

QString FunctionText(F function) {
    return IsMember(function) ? SystemFunctionName(function) : QString::number(int(function));
}

const std::unordered_map<QString, F, NameHash, NameEqual>& MemberNames() {
    static const auto table = [] {
        std::unordered_map<QString, F, NameHash, NameEqual> t;
        for (int i = 0; i < SystemFunctionCount; ++i) t.emplace(SystemFunctionName(F(i)), F(i));
        return t;
    }();
    return table;
}

bool IsWhiteSpace(const QString& s) {
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

}  // namespace

const SystemFunctionSignatureList& SystemFunctionFacts::GetSignatures(eSystemFunction function) {
    const SystemFunctionSignatureList* entry = TheCatalogue().Find(function);
    if (!entry)
        throw InvalidOperationException(QStringLiteral("Unsupported system function '") + FunctionText(function) +
                                        QStringLiteral("'"));
    return *entry;
}

std::int32_t SystemFunctionFacts::GetExpectedArgumentCount(eSystemFunction function, std::int32_t argumentCount) {
    std::int32_t largest = 0;
    for (const SystemFunctionSignature& signature : *GetSignatures(function)) {
        const auto count = std::int32_t(signature.Parameters->size());
        if (count == argumentCount) return argumentCount;
        if (count > largest) largest = count;
    }
    return largest;
}

eSemanticType SystemFunctionFacts::GetResultType(eSystemFunction function) {
    return GetSignatures(function)->front().ResultType;
}

std::optional<QString> SystemFunctionFacts::GetResultUserDefinedTypeName(eSystemFunction function) {
    return GetSignatures(function)->front().ResultUserDefinedTypeName;
}

QString SystemFunctionFacts::GetDisplayName(eSystemFunction function) {
    if (!IsMember(function)) return QString::number(int(function));
    return QString::fromLatin1(DisplayNames[int(function)]);
}

QString SystemFunctionFacts::GetRuntimeSymbol(eSystemFunction function) {
    if (!IsMember(function)) return QString::number(int(function));
    return QString::fromLatin1(RuntimeSymbols[int(function)]);
}

QString SystemFunctionFacts::GetHelpSlug(eSystemFunction function) {
    QString name = GetDisplayName(function);
    while (!name.isEmpty() && QStringView(u"$#!%").contains(name.back())) name.chop(1);
    QString slug;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (i > 0 && c.isUpper() && (name[i - 1].isLower() || name[i - 1].isDigit())) slug += QLatin1Char('-');
        slug += c.toLower();
    }
    return slug;
}

bool SystemFunctionFacts::TryGetFunction(const QString& name, eSystemFunction& function) {
    function = F::Cls;
    if (name.isNull()) return false;
    const auto& members = MemberNames();
    if (auto it = members.find(name); it != members.end()) {
        function = it->second;
        return true;
    }
    if (IsWhiteSpace(name)) return false;
    for (int i = 0; i < SystemFunctionCount; ++i) {
        if (name == QLatin1String(DisplayNames[i])) {
            function = F(i);
            return true;
        }
    }
    return false;
}

}  // namespace ZavikBasic::Compiler
