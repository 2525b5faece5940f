/*
 * Converts a save record to indented JSON and back in one pass each way. `write` sends the fields
 * through `Writer`, which appends text directly to the output string. For reading, `Lexer` walks
 * the text and reports each token to `Reader`, which keeps track of where it is in the record and
 * stores the value there. Each event returns false for something it does not take, and that stops
 * the whole pass. `read` then drops the partial result and gives the full text to the generic
 * reader.
 */
#include "game/save/SaveJson.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Unicode.h"
#include "engine/io/Json.h"

namespace save_json {
namespace {

// ---- writing: the layout of nlohmann's dump(4) (UTF-8 kept, control characters escaped)

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 4, ' '); }

// Works on unsigned bytes: where `char` is signed, the bytes of a UTF-8 sequence would be
// negative, pass the `< 0x20` test and be escaped. As it is, bytes from 0x80 up go out unchanged.
void escaped(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// Passed to a record's `fields()`, which calls it with each name and value. One writer serves one
// object, because `first_` decides whether a separator is due; a nested record gets a writer of
// its own, one level deeper.
class Writer {
public:
    Writer(std::string& out, int depth) : out_(out), depth_(depth) {}

    template <class T>
    void operator()(const char* name, const T& v) {
        // The separator goes before a field, not after it, so the last field has no trailing
        // comma.
        out_ += first_ ? "\n" : ",\n";
        first_ = false;
        indent(out_, depth_);
        escaped(out_, name);
        out_ += ": ";
        value(v, depth_);
    }
    // Closes the object whose fields this writer wrote (its "{" is the caller's).
    void close() {
        // Without fields no line was started, so the braces close up as {}.
        if (first_) {
            out_ += '}';
            return;
        }
        out_ += '\n';
        indent(out_, depth_ - 1);
        out_ += '}';
    }

    // Needs its own overload: a bool would otherwise convert to int and come out as 1 or 0.
    void value(bool v, int) { out_ += v ? "true" : "false"; }
    void value(int v, int) { out_ += std::to_string(v); }
    void value(const std::string& v, int) { escaped(out_, v); }
    // `depth` is that of the line holding the opening bracket. For a list at depth 3 the items are
    // indented by 16 spaces and the closing bracket by 12.
    template <class T>
    void value(const std::vector<T>& v, int depth) {
        if (v.empty()) {
            out_ += "[]";
            return;
        }
        out_ += "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out_ += ",\n";
            indent(out_, depth + 1);
            value(v[i], depth + 1);
        }
        out_ += '\n';
        indent(out_, depth);
        out_ += ']';
    }
    // Chosen for types whose `fields()` accepts a writer, so records inside lists are written by
    // the same recursion.
    template <class T>
        requires requires(T& t, Writer& w) { t.fields(w); }
    void value(const T& record, int depth) {
        out_ += '{';
        Writer w(out_, depth + 1);
        const_cast<T&>(record).fields(w);  // fields() only reads through a writer
        w.close();
    }

private:
    std::string& out_;
    int depth_;
    bool first_ = true;
};

// ---- reading: parser events straight into the record

class Reader {
public:
    // Filled as events arrive, so it is a whole record only once `complete()` is true; after a
    // refused event it holds whatever came before.
    DataToSave out;

    bool null() {
        if (skipping()) return skipScalar();
        // A null field keeps its default; a null list entry is not a value of the list's kind.
        if (where_ != Where::Root && where_ != Where::Level && where_ != Where::Failure) return false;
        field_ = Field::None;
        return true;
    }
    // Inside a list `field_` is None, so a boolean there finds no slot and is refused, as is one
    // given for a number or text field. `level_` is used only for fields that `key` sets within a
    // level, when it already points to one.
    bool boolean(bool v) {
        if (skipping()) return skipScalar();
        bool* slot = nullptr;
        if (field_ == Field::Ads) slot = &out.ads;
        if (field_ == Field::Removed) slot = &level_->isLettersRemoved;
        if (field_ == Field::Chanse) slot = &level_->chanseUsed;
        if (!slot) return false;
        *slot = v;
        field_ = Field::None;
        return true;
    }
    bool number_integer(long long v) { return integer(v); }
    bool string(std::string& v) {
        if (skipping()) return skipScalar();
        if (where_ == Where::Disclosed) {
            level_->disclosedAnswers.push_back(std::move(v));
            return true;
        }
        std::string* slot = nullptr;
        if (field_ == Field::DirName) slot = &level_->directoryName;
        if (field_ == Field::Mask) slot = &level_->maskPath;
        if (!slot) return false;
        *slot = std::move(v);
        field_ = Field::None;
        return true;
    }
    // An object is taken in three places: as the root, as an entry of the levels list and as an
    // entry of the failed levels. As the value of a known field it is refused.
    bool start_object(std::size_t) {
        if (skipping()) return skipOpen();
        switch (where_) {
            case Where::Start: where_ = Where::Root; return true;
            case Where::Levels:
                out.levelsInfo.push_back(std::make_shared<LevelInfo>());
                // Stays valid while the list grows, since growth moves the shared pointers and not
                // the levels they own.
                level_ = out.levelsInfo.back().get();
                where_ = Where::Level;
                return true;
            case Where::Failed:
                level_->failedLevels.emplace_back();
                where_ = Where::Failure;
                return true;
            default: return false;
        }
    }
    bool key(std::string& k) {
        if (skipDepth_ > 0) return true;  // a key inside an ignored value
        field_ = Field::None;
        if (where_ == Where::Root) {
            if (k == "coinsCount") field_ = Field::Coins;
            else if (k == "ads") field_ = Field::Ads;
            else if (k == "levelsInfo") field_ = Field::LevelsInfo;
        } else if (where_ == Where::Level) {
            // A name not listed here is skipped without an error and the fast read still succeeds.
            // A field added to the level record must therefore be added here too, or its saved
            // value is lost on reading.
            static const std::pair<const char*, Field> kLevel[] = {
                {"directoryName", Field::DirName}, {"currentLevel", Field::CurLevel}, {"lettersOppened", Field::Letters},
                {"isLettersRemoved", Field::Removed}, {"openedPictures", Field::Pictures}, {"openedPlanks", Field::Planks},
                {"maskPath", Field::Mask}, {"disclosedAnswers", Field::Disclosed}, {"chanseUsed", Field::Chanse},
                {"levelBet", Field::Bet}, {"failedLevels", Field::FailedLevels}};
            for (const auto& [name, f] : kLevel)
                if (k == name) field_ = f;
        } else if (where_ == Where::Failure) {
            if (k == "orderNumber") field_ = Field::Order;
            else if (k == "coins") field_ = Field::FailCoins;
        }
        // The next event uses the flag up: a scalar just clears it, an opening bracket turns it
        // into a depth.
        if (field_ == Field::None) skipNext_ = true;  // an unknown field: its value is ignored
        return true;
    }
    bool end_object() {
        if (skipDepth_ > 0) return --skipDepth_, true;
        switch (where_) {
            case Where::Root: where_ = Where::Done; return true;
            case Where::Level: where_ = Where::Levels; return true;
            case Where::Failure: where_ = Where::Failed; return true;
            default: return false;
        }
    }
    // The list is emptied first, so when a key occurs twice the last list replaces the earlier
    // one, just as the last scalar does.
    bool start_array(std::size_t) {
        if (skipping()) return skipOpen();
        Where next;
        switch (field_) {
            case Field::LevelsInfo: out.levelsInfo.clear(), next = Where::Levels; break;
            case Field::Planks: level_->openedPlanks.clear(), next = Where::Planks; break;
            case Field::Disclosed: level_->disclosedAnswers.clear(), next = Where::Disclosed; break;
            case Field::FailedLevels: level_->failedLevels.clear(), next = Where::Failed; break;
            default: return false;
        }
        field_ = Field::None;
        where_ = next;
        return true;
    }
    bool end_array() {
        if (skipDepth_ > 0) return --skipDepth_, true;
        switch (where_) {
            case Where::Levels: where_ = Where::Root; return true;
            case Where::Planks:
            case Where::Disclosed:
            case Where::Failed: where_ = Where::Level; return true;
            default: return false;
        }
    }

    // Done is reached only when the root object closes.
    bool complete() const { return where_ == Where::Done; }

private:
    // The container being read. Together with `field_` it decides which values are accepted.
    enum class Where { Start, Root, Levels, Level, Planks, Disclosed, Failed, Failure, Done };
    // The key whose value is awaited; None between fields and inside lists.
    enum class Field {
        None, Coins, Ads, LevelsInfo, DirName, CurLevel, Letters, Removed, Pictures, Planks, Mask, Disclosed, Chanse, Bet,
        FailedLevels, Order, FailCoins
    };

    // Ignored values are passed over by counting brackets. For an unknown "x": {"y": [1]} the key
    // sets `skipNext_`, the brace makes the depth 1 and the bracket 2, the 1 is dropped, and the
    // two closings bring the depth back to 0, where normal reading goes on.
    bool skipping() const { return skipDepth_ > 0 || skipNext_; }
    bool skipScalar() {
        skipNext_ = false;
        return true;
    }
    bool skipOpen() {
        skipNext_ = false;
        ++skipDepth_;
        return true;
    }
    bool integer(long long v) {
        if (skipping()) return skipScalar();
        // A number no counter can hold is the generic reader's to clamp and report.
        if (!std::in_range<int>(v)) return false;
        int i = static_cast<int>(v);
        if (where_ == Where::Planks) {
            level_->openedPlanks.push_back(i);
            return true;
        }
        int* slot = nullptr;
        switch (field_) {
            case Field::Coins: slot = &out.coinsCount; break;
            case Field::CurLevel: slot = &level_->currentLevel; break;
            case Field::Letters: slot = &level_->lettersOppened; break;
            case Field::Pictures: slot = &level_->openedPictures; break;
            case Field::Bet: slot = &level_->levelBet; break;
            // `back()` exists here: this field is set only inside a failure object, and opening
            // one has just added the entry.
            case Field::Order: slot = &level_->failedLevels.back().orderNumber; break;
            case Field::FailCoins: slot = &level_->failedLevels.back().coins; break;
            default: return false;
        }
        *slot = i;
        field_ = Field::None;
        return true;
    }

    Where where_ = Where::Start;
    Field field_ = Field::None;
    LevelInfo* level_ = nullptr;
    int skipDepth_ = 0;
    bool skipNext_ = false;
};


// ---- a strict JSON tokenizer that drives the reader's events. It gives up (false) on anything it
// does not handle itself, and the generic reader then decides.
class Lexer {
public:
    // Keeps pointers into the text and a reference to the reader, so both must outlive the lexer.
    Lexer(std::string_view text, Reader& r) : p_(text.data()), end_(text.data() + text.size()), r_(r) {}

    // Only whitespace may follow the root value; anything else refuses the text.
    bool run() {
        if (!value(0)) return false;
        ws();
        return p_ == end_;
    }

private:
    void ws() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    // Does not look at what follows the word: in "truex" the x is left for the caller, which
    // expects a comma, a closing bracket or the end.
    bool literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }
    bool value(int depth) {
        // Limits the recursion between `value`, `object` and `array`. The root is at depth 0, so a
        // value inside 32 containers is still read and one deeper is refused.
        if (depth > 32) return false;
        ws();
        if (p_ >= end_) return false;
        switch (*p_) {
            case '{': return object(depth);
            case '[': return array(depth);
            case '"': {
                std::string s;
                return string(s) && r_.string(s);
            }
            // The event is sent only after the whole word has matched.
            case 't': return literal("true") && r_.boolean(true);
            case 'f': return literal("false") && r_.boolean(false);
            case 'n': return literal("null") && r_.null();
            default: return number();
        }
    }
    // Expects `p_` on the opening brace. The 0 stands in for a size that the reader ignores.
    bool object(int depth) {
        ++p_;
        if (!r_.start_object(0)) return false;
        ws();
        if (p_ < end_ && *p_ == '}') return ++p_, r_.end_object();
        while (true) {
            ws();
            std::string k;
            if (p_ >= end_ || *p_ != '"' || !string(k) || !r_.key(k)) return false;
            ws();
            if (p_ >= end_ || *p_ != ':') return false;
            ++p_;
            if (!value(depth + 1)) return false;
            ws();
            if (p_ >= end_) return false;
            // The loop then demands another key, so a comma before the closing brace is refused.
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            return r_.end_object();
        }
    }
    bool array(int depth) {
        ++p_;
        if (!r_.start_array(0)) return false;
        ws();
        if (p_ < end_ && *p_ == ']') return ++p_, r_.end_array();
        while (true) {
            if (!value(depth + 1)) return false;
            ws();
            if (p_ >= end_) return false;
            // After a comma another value must follow: in [1,] the closing bracket reaches
            // `number`, which refuses it.
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            return r_.end_array();
        }
    }
    // Four hex digits after "\u" (p_ on the 'u'); nothing when malformed.
    std::optional<char32_t> hex4() {
        // Five characters are the 'u' and its four digits. `p_` moves only on success.
        if (end_ - p_ < 5) return std::nullopt;
        char32_t v = 0;
        for (int i = 1; i <= 4; ++i) {
            char c = p_[i];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = (v << 4) | static_cast<char32_t>(d);
        }
        p_ += 5;
        return v;
    }
    // A \u escape (with its low half for a surrogate pair) as UTF-8; leaves p_ after it.
    bool unicodeEscape(std::string& out) {
        auto hi = hex4();
        if (!hi) return false;
        char32_t cp = *hi;
        // A low half without a high half before it encodes no character.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            ++p_;
            auto lo = hex4();
            if (!lo || *lo < 0xDC00 || *lo > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
        }
        out += eng::unicode::encode(cp);
        return true;
    }
    // Plain ASCII and valid UTF-8 are taken as they are and escapes decoded; malformed UTF-8 is left
    // to the generic reader.
    bool string(std::string& out) {
        ++p_;
        // Start of the bytes not yet copied. They are appended in one piece at an escape or the
        // closing quote, so plain text is not copied byte by byte.
        const char* run = p_;
        while (p_ < end_) {
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            // JSON requires control characters inside a string to be escaped.
            if (c < 0x20) return false;
            if (c == '\\') {
                out.append(run, p_);
                if (++p_ >= end_) return false;
                switch (*p_) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'u':
                        if (!unicodeEscape(out)) return false;
                        // `unicodeEscape` has already moved past the escape, so this case skips
                        // the `++p_` that the one-letter escapes need.
                        run = p_;
                        continue;
                    default: return false;
                }
                run = ++p_;
                continue;
            }
            if (c < 0x80) {
                ++p_;
                continue;
            }
            // The lead byte gives the length; 0 means a stray continuation byte or an invalid
            // lead. For C3 A9 the length is 2 and the lead leaves 3, then (3 << 6) | 0x29 gives
            // 0xE9.
            size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
            if (len == 0 || static_cast<size_t>(end_ - p_) < len) return false;
            char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (size_t i = 1; i < len; ++i) {
                auto cc = static_cast<unsigned char>(p_[i]);
                if ((cc & 0xC0) != 0x80) return false;
                cp = (cp << 6) | (cc & 0x3F);
            }
            // Smallest code point that needs each length, indexed by it. A longer form than
            // necessary is refused: C0 AF decodes to 0x2F, below the 0x80 for two bytes.
            static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
            p_ += len;
        }
        // The text ended before the closing quote.
        return false;
    }
    // Whole numbers that fit 64 bits; anything else (fractions, exponents, huge values) is left to
    // the generic reader.
    bool number() {
        const char* start = p_;
        bool negative = false;
        if (*p_ == '-') negative = true, ++p_;
        if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
        // JSON allows no leading zeros: 0 and -0 pass, 01 does not.
        if (*p_ == '0' && p_ + 1 < end_ && p_[1] >= '0' && p_[1] <= '9') return false;
        unsigned long long v = 0;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
            // The count includes the sign, so 19 digits pass, or 18 after a minus. Even nineteen
            // nines fit the unsigned `v`, so the sum cannot overflow.
            if (p_ - start > 18) return false;
            v = v * 10 + static_cast<unsigned>(*p_ - '0');
            ++p_;
        }
        if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
        return r_.number_integer(negative ? -static_cast<long long>(v) : static_cast<long long>(v));
    }

    const char* p_;
    const char* end_;
    Reader& r_;
};

}  // namespace

// Names the top-level fields itself instead of calling the record's `fields()`, so a new one has
// to be added here as well as in `Reader::key`.
std::string write(const DataToSave& record) {
    std::string out;
    // Only an estimate to save reallocations; a longer text still grows the string.
    out.reserve(256 + record.levelsInfo.size() * 700);
    out += '{';
    Writer w(out, 1);
    w("coinsCount", record.coinsCount);
    w("ads", record.ads);
    // The list holds shared records; write each as the record it points to.
    out += ",\n";
    indent(out, 1);
    out += "\"levelsInfo\": ";
    std::vector<const LevelInfo*> levels;
    levels.reserve(record.levelsInfo.size());
    // Null entries are dropped before the loop, so commas depend only on the levels actually
    // written.
    for (const auto& r : record.levelsInfo)
        if (r) levels.push_back(r.get());
    if (levels.empty()) {
        out += "[]";
    } else {
        out += "[\n";
        for (size_t i = 0; i < levels.size(); ++i) {
            if (i) out += ",\n";
            indent(out, 2);
            // Used only for its `value`, which makes the writer for the fields: braces at 8
            // spaces, fields at 12.
            Writer item(out, 2);
            item.value(*levels[i], 2);
        }
        out += '\n';
        indent(out, 1);
        out += ']';
    }
    // Closes the root by hand, as its opening brace was written; `w.close()` is not called.
    out += "\n}";
    return out;
}

std::optional<DataToSave> readFast(std::string_view text) {
    Reader r;
    // On failure the partly filled record goes away with the reader.
    if (!Lexer(text, r).run() || !r.complete()) return std::nullopt;
    return std::move(r.out);
}

std::optional<DataToSave> read(std::string_view text, std::string* why) {
    // The generic reader starts again from the beginning of the text, so nothing the fast pass
    // stored carries over. `why` is set only when that reader throws a `JsonError`; on success it
    // keeps its old content.
    if (auto fast = readFast(text)) return fast;
    try {
        return eng::fromJsonText<DataToSave>(text);
    } catch (const eng::JsonError& e) {
        if (why) *why = e.what();
        return std::nullopt;
    }
}

}  // namespace save_json
