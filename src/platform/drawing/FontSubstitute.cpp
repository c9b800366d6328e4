#include "platform/drawing/FontSubstitute.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using SubstituteFunction = FcBool (*)(FcConfig*, FcPattern*, FcMatchKind);

SubstituteFunction FontconfigSubstitute()
{
    static const auto substitute = reinterpret_cast<SubstituteFunction>(dlsym(RTLD_NEXT, "FcConfigSubstitute"));
    return substitute;
}

// A program opens a few dozen fonts; past this many, nothing more is kept.
constexpr std::size_t kMostRemembered = 256;

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// An outcome as it is given again: its objects in order, each with its
// values in order and their bindings (the values point into the kept copy).
struct Outcome {
    struct Object {
        const char* name = nullptr;
        std::vector<std::pair<FcValue, FcValueBinding>> values;
    };
    Pattern copy;
    std::vector<Object> objects;
};

// The outcomes kept for one configuration (referenced while kept, so that
// no other takes its address, and let go when the program ends).
struct Remembered {
    Remembered() = default;
    Remembered(const Remembered&) = delete;
    Remembered& operator=(const Remembered&) = delete;
    ~Remembered()
    {
        if (config)
            FcConfigDestroy(config);
    }

    FcConfig* config = nullptr;
    std::map<std::string, Outcome> outcomes;
};

std::mutex g_mutex;
Remembered g_remembered;
std::atomic<int> g_given{0};
std::atomic<int> g_workedOut{0};

void AppendDouble(std::string* key, double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    key->append(text);
}

// Walks a pattern's objects in order, calling `onObject(name)` for each and
// `onValue(value, binding)` for each of its values in order; false as soon as
// either answers false or a value cannot be read.
template <typename OnObject, typename OnValue>
bool WalkPattern(const FcPattern* pattern, OnObject onObject, OnValue onValue)
{
    FcPatternIter it;
    FcPatternIterStart(pattern, &it);
    if (!FcPatternIterIsValid(pattern, &it))
        return true;
    do {
        if (!onObject(FcPatternIterGetObject(pattern, &it)))
            return false;
        const int count = FcPatternIterValueCount(pattern, &it);
        for (int i = 0; i < count; ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingStrong;
            if (FcPatternIterGetValue(pattern, &it, i, &value, &binding) != FcResultMatch || !onValue(value, binding))
                return false;
        }
    } while (FcPatternIterNext(pattern, &it));
    return true;
}

// The kind of substitution and every object, value and binding of a pattern
// that names its font file, exactly; false for any other pattern, and for
// values not spelled here (a character set, a matrix).
bool KeyOf(const FcPattern* pattern, FcMatchKind kind, std::string* key)
{
    FcChar8* file = nullptr;
    if (kind != FcMatchPattern || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch)
        return false;
    return WalkPattern(
        pattern,
        [key](const char* object) {
            key->append("\x1d");
            key->append(object);
            return true;
        },
        [key](const FcValue& value, FcValueBinding binding) {
            key->push_back('\x1e');
            key->push_back(char('0' + binding));
            key->push_back(char('0' + value.type));
            switch (value.type) {
            case FcTypeString: key->append(reinterpret_cast<const char*>(value.u.s)); return true;
            case FcTypeInteger: key->append(std::to_string(value.u.i)); return true;
            case FcTypeBool: key->append(std::to_string(value.u.b)); return true;
            case FcTypeDouble: AppendDouble(key, value.u.d); return true;
            default: return false;
            }
        });
}

// The outcome unpacked from a copy of the substituted pattern; false when a
// value cannot be added again as it stands (fontconfig resolves a rule's
// "same" binding while it substitutes, so an outcome holds strong and weak
// bindings only).
bool Unpack(const FcPattern* substituted, Outcome* outcome)
{
    outcome->copy.reset(FcPatternDuplicate(substituted));
    if (!outcome->copy)
        return false;
    return WalkPattern(
        outcome->copy.get(),
        [outcome](const char* object) {
            outcome->objects.push_back({object, {}});
            return true;
        },
        [outcome](const FcValue& value, FcValueBinding binding) {
            if (binding == FcValueBindingSame)
                return false;
            outcome->objects.back().values.emplace_back(value, binding);
            return true;
        });
}

// Makes `pattern` what the outcome is: its objects, their values in order
// and their bindings. Each object's values go in last first, each at the
// front, which keeps every addition short.
void GiveOutcome(FcPattern* pattern, const Outcome& outcome)
{
    std::vector<std::string> objects;
    FcPatternIter it;
    FcPatternIterStart(pattern, &it);
    if (FcPatternIterIsValid(pattern, &it))
        do
            objects.emplace_back(FcPatternIterGetObject(pattern, &it));
        while (FcPatternIterNext(pattern, &it));
    for (const std::string& object : objects)
        FcPatternDel(pattern, object.c_str());

    for (const Outcome::Object& object : outcome.objects)
        for (auto value = object.values.rbegin(); value != object.values.rend(); ++value) {
            if (value->second == FcValueBindingWeak)
                FcPatternAddWeak(pattern, object.name, value->first, FcFalse);
            else
                FcPatternAdd(pattern, object.name, value->first, FcFalse);
        }
}

// Gives the remembered outcome for `key` under `config`; false when there is
// none (and forgets what another configuration left).
bool GiveRemembered(FcConfig* config, const std::string& key, FcPattern* pattern)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_remembered.config != config) {
        g_remembered.outcomes.clear();
        if (g_remembered.config)
            FcConfigDestroy(g_remembered.config);
        g_remembered.config = FcConfigReference(config);
        return false;
    }
    const auto found = g_remembered.outcomes.find(key);
    if (found == g_remembered.outcomes.end())
        return false;
    GiveOutcome(pattern, found->second);
    ++g_given;
    return true;
}

void Remember(FcConfig* config, std::string key, const FcPattern* substituted)
{
    Outcome outcome;
    if (!Unpack(substituted, &outcome))
        return;
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_remembered.config != config || g_remembered.outcomes.size() >= kMostRemembered)
        return;
    g_remembered.outcomes.try_emplace(std::move(key), std::move(outcome));
}

} // namespace

extern "C" FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind)
{
    const SubstituteFunction substitute = FontconfigSubstitute();
    if (!substitute)
        return FcFalse;
    std::string key;
    if (!pattern || !KeyOf(pattern, kind, &key))
        return substitute(config, pattern, kind);
    // The configuration the substitution would use, held while it is used.
    FcConfig* used = FcConfigReference(config);
    if (!used)
        return substitute(config, pattern, kind);
    FcBool done = FcTrue;
    if (!GiveRemembered(used, key, pattern)) {
        done = substitute(used, pattern, kind);
        ++g_workedOut;
        if (done)
            Remember(used, std::move(key), pattern);
    }
    FcConfigDestroy(used);
    return done;
}

namespace {

// The file and face index fontconfig matches for a family, weight and slant;
// false when the match is of another family (Qt would open another face).
bool FindFace(const QByteArray& family, int weight, bool italic, std::string* file, int* index)
{
    Pattern query(FcPatternCreate());
    if (!query)
        return false;
    FcPatternAddString(query.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(query.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(query.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (!FcConfigSubstitute(nullptr, query.get(), FcMatchPattern))
        return false;
    FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    const Pattern font(FcFontMatch(nullptr, query.get(), &result));
    FcChar8* matched = nullptr;
    FcChar8* path = nullptr;
    if (!font || FcPatternGetString(font.get(), FC_FAMILY, 0, &matched) != FcResultMatch ||
        family != reinterpret_cast<const char*>(matched) ||
        FcPatternGetString(font.get(), FC_FILE, 0, &path) != FcResultMatch)
        return false;
    *file = reinterpret_cast<const char*>(path);
    *index = 0;
    FcPatternGetInteger(font.get(), FC_INDEX, 0, index);
    return true;
}

} // namespace

int SubstituteFacesAhead(const std::vector<FaceAhead>& faces)
{
    int remembered = 0;
    std::map<std::tuple<QString, int, bool>, std::pair<std::string, int>> files;
    for (const FaceAhead& face : faces) {
        const QByteArray family = face.family.toUtf8();
        auto found = files.find({face.family, face.weight, face.italic});
        if (found == files.end()) {
            std::string file;
            int index = 0;
            if (!FindFace(family, face.weight, face.italic, &file, &index))
                continue;
            found = files.emplace(std::make_tuple(face.family, face.weight, face.italic), std::make_pair(file, index))
                        .first;
        }
        // The pattern Qt substitutes for the face it opens: its family,
        // file, face index and pixel size.
        Pattern pattern(FcPatternCreate());
        if (!pattern)
            continue;
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
        FcPatternAddString(pattern.get(), FC_FILE, reinterpret_cast<const FcChar8*>(found->second.first.c_str()));
        FcPatternAddInteger(pattern.get(), FC_INDEX, found->second.second);
        FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, face.pixelSize);
        remembered += FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern) ? 1 : 0;
    }
    return remembered;
}

bool FontSubstitutesRememberedInstalled()
{
    return reinterpret_cast<void*>(dlsym(RTLD_DEFAULT, "FcConfigSubstitute")) ==
               reinterpret_cast<void*>(&FcConfigSubstitute) &&
           FontconfigSubstitute() != nullptr;
}

int FontSubstitutesRemembered() { return g_given; }
int FontSubstitutesWorkedOut() { return g_workedOut; }

void ForgetFontSubstitutesForTesting()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_remembered.outcomes.clear();
}
