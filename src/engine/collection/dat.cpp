#include "engine/collection/dat.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>

#include "engine/archive/archive_reader.h"
#include "engine/common/file_io.h"
#include "engine/rom/digest.h"

namespace vantorel::collection {
namespace {

constexpr const char* kSource = "vantorel.collection.dat";
// Far above any published list of cartridges, small enough that a hostile file cannot
// exhaust memory.
constexpr std::size_t kMaxDatSize = 256u << 20;
// Blocks inside blocks, in the text format: real lists nest three deep.
constexpr int kMaxDepth = 32;

Error damaged(const std::string& origin, std::size_t line, const std::string& why) {
    return Error(ErrorCategory::Format, kErrDatDamaged, kSource,
                 origin + ": line " + std::to_string(line) + ": " + why, {origin, std::to_string(line), why});
}

Error notADat(const std::string& origin, const std::string& why) {
    return Error(ErrorCategory::Format, kErrNotADat, kSource, origin + " is no DAT file: " + why,
                 {origin, why});
}

std::size_t lineAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    offset = std::min(offset, bytes.size());
    return 1 + static_cast<std::size_t>(std::count(
                   bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), std::uint8_t{'\n'}));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> hexBytes(std::string_view text) {
    if (text.size() != N * 2) return std::nullopt;
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const int hi = hexDigit(text[2 * i]);
        const int lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return out;
}

// Sets one of a ROM's fields from its text; an empty value is no value. Gives the reason a
// value is refused, or nothing.
std::optional<std::string> setRomField(DatRom& rom, std::string_view key, std::string_view value) {
    if (key == "name") {
        rom.name = std::string(value);
        return std::nullopt;
    }
    if (value.empty()) return std::nullopt;
    if (key == "size") {
        std::uint64_t n = 0;
        int base = 10;
        if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
            value.remove_prefix(2);
            base = 16;
        }
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n, base);
        if (ec != std::errc{} || end != value.data() + value.size())
            return "size \"" + std::string(value) + "\" is no number";
        rom.size = n;
    } else if (key == "crc") {
        std::uint32_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n, 16);
        if (value.size() > 8 || ec != std::errc{} || end != value.data() + value.size())
            return "crc \"" + std::string(value) + "\" is no CRC32";
        rom.crc32 = n;
    } else if (key == "md5") {
        rom.md5 = hexBytes<16>(value);
        if (!rom.md5) return "md5 \"" + std::string(value) + "\" is no MD5";
    } else if (key == "sha1") {
        rom.sha1 = hexBytes<20>(value);
        if (!rom.sha1) return "sha1 \"" + std::string(value) + "\" is no SHA-1";
    }
    return std::nullopt;
}

// ---- clrmamepro text: NAME ( key value ... ) blocks, values being words, quoted strings
// or blocks of their own.

enum class TokenKind { End, Open, Close, Word, String };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::size_t line = 1;
};

class Lexer {
public:
    explicit Lexer(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Fails only on a quoted string that never ends.
    Result<Token> next() {
        skipBlanks();
        Token t;
        t.line = line_;
        if (at_ >= bytes_.size()) return t;
        const char c = static_cast<char>(bytes_[at_]);
        if (c == '(' || c == ')') {
            ++at_;
            t.kind = c == '(' ? TokenKind::Open : TokenKind::Close;
            return t;
        }
        if (c == '"') {
            ++at_;
            t.kind = TokenKind::String;
            while (at_ < bytes_.size() && bytes_[at_] != '"') {
                if (bytes_[at_] == '\n')
                    return Error(ErrorCategory::None, 0, {}, "a quoted text runs past its line");
                t.text += static_cast<char>(bytes_[at_++]);
            }
            if (at_ >= bytes_.size()) return Error(ErrorCategory::None, 0, {}, "a quoted text never ends");
            ++at_;
            return t;
        }
        t.kind = TokenKind::Word;
        while (at_ < bytes_.size()) {
            const char w = static_cast<char>(bytes_[at_]);
            if (isBlank(w) || w == '(' || w == ')' || w == '"') break;
            t.text += w;
            ++at_;
        }
        return t;
    }

    std::size_t line() const { return line_; }

private:
    static bool isBlank(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }

    void skipBlanks() {
        while (at_ < bytes_.size() && isBlank(static_cast<char>(bytes_[at_]))) {
            if (bytes_[at_] == '\n') ++line_;
            ++at_;
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

class TextParser {
public:
    TextParser(std::span<const std::uint8_t> bytes, const std::string& origin)
        : lexer_(bytes), origin_(origin) {}

    Result<Dat> parse() {
        bool sawBlock = false;
        for (;;) {
            auto head = take();
            if (!head) return head.error();
            if (head.value().kind == TokenKind::End) break;
            if (head.value().kind != TokenKind::Word)
                return fail(head.value().line,
                            "expected the name of a block, found " + describe(head.value()));
            const std::string name = head.value().text;
            auto open = take();
            if (!open) return open.error();
            if (open.value().kind != TokenKind::Open)
                return fail(open.value().line,
                            "expected \"(\" after \"" + name + "\", found " + describe(open.value()));
            Result<void> block = Done{};
            // From its first known block on, the file is a DAT: what goes wrong later is damage.
            if (name == "clrmamepro") {
                recognised_ = true;
                block = header();
            } else if (name == "game" || name == "machine" || name == "resource") {
                recognised_ = true;
                block = game(open.value().line);
            } else {
                block = skipBlock(1);
            }
            if (!block) return block.error();
            sawBlock = true;
        }
        if (!sawBlock) return notADat(origin_, "it holds no block at all");
        if (!recognised_) return notADat(origin_, "it holds neither a clrmamepro header nor any game");
        return std::move(dat_);
    }

private:
    Result<Token> take() {
        auto t = lexer_.next();
        if (!t) return fail(lexer_.line(), t.error().description());
        return t;
    }

    // Before anything was recognised the file is taken for something else than a DAT.
    Error fail(std::size_t line, const std::string& why) const {
        if (!recognised_) return notADat(origin_, "line " + std::to_string(line) + ": " + why);
        return damaged(origin_, line, why);
    }

    static std::string describe(const Token& t) {
        switch (t.kind) {
            case TokenKind::End:
                return "the end of the file";
            case TokenKind::Open:
                return "\"(\"";
            case TokenKind::Close:
                return "\")\"";
            case TokenKind::Word:
            case TokenKind::String:
                return "\"" + t.text + "\"";
        }
        return "?";
    }

    // Calls `field(key, value token)` for each plain key/value pair and `block(key, line,
    // depth)` for each key whose value is a block, until the block's ")".
    template <typename Field, typename Block>
    Result<void> items(int depth, Field field, Block block) {
        if (depth > kMaxDepth) return fail(lexer_.line(), "blocks nest too deep");
        for (;;) {
            auto key = take();
            if (!key) return key.error();
            const Token& k = key.value();
            if (k.kind == TokenKind::Close) return Done{};
            if (k.kind == TokenKind::End) return fail(k.line, "the file ends inside a block");
            if (k.kind != TokenKind::Word) return fail(k.line, "expected a key, found " + describe(k));
            auto value = take();
            if (!value) return value.error();
            const Token& v = value.value();
            if (v.kind == TokenKind::Open) {
                auto inner = block(k.text, v.line, depth + 1);
                if (!inner) return inner.error();
            } else if (v.kind == TokenKind::Word || v.kind == TokenKind::String) {
                auto set = field(k.text, v);
                if (!set) return set.error();
            } else {
                return fail(v.line, "expected a value for \"" + k.text + "\", found " + describe(v));
            }
        }
    }

    Result<void> skipBlock(int depth) {
        return items(
            depth, [](const std::string&, const Token&) -> Result<void> { return Done{}; },
            [this](const std::string&, std::size_t, int inner) { return skipBlock(inner); });
    }

    Result<void> header() {
        return items(
            1,
            [this](const std::string& key, const Token& v) -> Result<void> {
                if (key == "name") dat_.name = v.text;
                if (key == "description") dat_.description = v.text;
                if (key == "version") dat_.version = v.text;
                return Done{};
            },
            [this](const std::string&, std::size_t, int inner) { return skipBlock(inner); });
    }

    Result<void> game(std::size_t line) {
        DatGame g;
        auto done = items(
            1,
            [&g](const std::string& key, const Token& v) -> Result<void> {
                if (key == "name") g.name = v.text;
                if (key == "description") g.description = v.text;
                return Done{};
            },
            [this, &g](const std::string& key, std::size_t, int inner) -> Result<void> {
                if (key != "rom") return skipBlock(inner);
                return rom(g, inner);
            });
        if (!done) return done.error();
        if (g.name.empty()) return fail(line, "a game has no name");
        dat_.games.push_back(std::move(g));
        return Done{};
    }

    Result<void> rom(DatGame& g, int depth) {
        DatRom r;
        auto done = items(
            depth,
            [this, &r](const std::string& key, const Token& v) -> Result<void> {
                if (auto why = setRomField(r, key, v.text)) return fail(v.line, *why);
                return Done{};
            },
            [this](const std::string&, std::size_t, int inner) { return skipBlock(inner); });
        if (!done) return done.error();
        g.roms.push_back(std::move(r));
        return Done{};
    }

    Lexer lexer_;
    std::string origin_;
    Dat dat_;
    bool recognised_ = false;
};

// ---- Logiqx XML

std::string text(const pugi::xml_node& node, const char* child) {
    return node.child(child).text().as_string();
}

}  // namespace

Result<Dat> parseClrMameProDat(std::span<const std::uint8_t> bytes, const std::string& origin) {
    return TextParser(bytes, origin).parse();
}

Result<Dat> parseLogiqxDat(std::span<const std::uint8_t> bytes, const std::string& origin) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
    if (!parsed) {
        const std::size_t offset = parsed.offset < 0 ? 0 : static_cast<std::size_t>(parsed.offset);
        return damaged(origin, lineAt(bytes, offset),
                       std::string(parsed.description()) + " (byte " + std::to_string(offset) + ")");
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "datafile")
        return notADat(origin,
                       root ? "its XML root element is <" + std::string(root.name()) + ">, not <datafile>"
                            : "it holds no XML element");
    const auto lineOf = [&](const pugi::xml_node& node) {
        const std::ptrdiff_t at = node.offset_debug();
        return lineAt(bytes, at < 0 ? 0 : static_cast<std::size_t>(at));
    };
    Dat dat;
    const pugi::xml_node header = root.child("header");
    dat.name = text(header, "name");
    dat.description = text(header, "description");
    dat.version = text(header, "version");
    for (const pugi::xml_node node : root.children()) {
        const std::string_view kind = node.name();
        if (kind != "game" && kind != "machine") continue;
        DatGame game;
        game.name = node.attribute("name").as_string();
        if (game.name.empty())
            return damaged(origin, lineOf(node), "a <" + std::string(kind) + "> has no name");
        game.description = text(node, "description");
        for (const pugi::xml_node r : node.children("rom")) {
            DatRom rom;
            for (const pugi::xml_attribute a : r.attributes()) {
                if (auto why = setRomField(rom, a.name(), a.value())) return damaged(origin, lineOf(r), *why);
            }
            game.roms.push_back(std::move(rom));
        }
        dat.games.push_back(std::move(game));
    }
    return dat;
}

Result<Dat> parseDat(std::span<const std::uint8_t> bytes, const std::string& origin) {
    const std::size_t bom =
        bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    std::size_t at = bom;
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    if (at == bytes.size()) return notADat(origin, "it is empty");
    if (bytes[at] == '<') return parseLogiqxDat(bytes, origin);
    return parseClrMameProDat(bytes.subspan(bom), origin);
}

Result<Dat> readDatFile(const std::filesystem::path& path) {
    const std::string origin = path.string();
    if (archive::kindOfFile(path) == archive::Kind::None) {
        auto bytes = readWholeFile(path, kMaxDatSize);
        if (!bytes) return bytes.error();
        return parseDat(bytes.value(), origin);
    }
    const archive::Source source{path, {}};
    auto entries = archive::listEntries(source, kMaxDatSize);
    if (!entries) return entries.error();
    if (entries.value().size() != 1)
        return Error(ErrorCategory::Format, kErrDatArchive, kSource,
                     origin + " holds " + std::to_string(entries.value().size()) +
                         " files; an archived DAT is the only file of its archive",
                     {origin, std::to_string(entries.value().size())});
    const archive::Entry& entry = entries.value().front();
    auto bytes = archive::readEntry(source, entry.name, kMaxDatSize);
    if (!bytes) return bytes.error();
    return parseDat(bytes.value(), origin + "(" + entry.name + ")");
}

DatNotes notesOf(const Dat& dat) {
    DatNotes notes;
    for (std::size_t i = 0; i < dat.games.size(); ++i) {
        const DatGame& g = dat.games[i];
        if (g.roms.empty()) notes.noRoms.push_back(i);
        if (g.roms.size() > 1) notes.severalRoms.push_back(i);
        if (std::any_of(g.roms.begin(), g.roms.end(), [](const DatRom& r) { return !r.matchable(); }))
            notes.unmatchable.push_back(i);
    }
    return notes;
}

std::string writeLogiqxDat(const Dat& dat, std::span<const std::size_t> games, const std::string& suffix) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    doc.append_child(pugi::node_doctype)
        .set_value(
            "datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
            "\"http://www.logiqx.com/Dats/datafile.dtd\"");
    pugi::xml_node root = doc.append_child("datafile");
    pugi::xml_node header = root.append_child("header");
    header.append_child("name").text() = (dat.name + suffix).c_str();
    header.append_child("description").text() =
        ((dat.description.empty() ? dat.name : dat.description) + suffix).c_str();
    if (!dat.version.empty()) header.append_child("version").text() = dat.version.c_str();
    for (const std::size_t index : games) {
        if (index >= dat.games.size()) continue;
        const DatGame& g = dat.games[index];
        pugi::xml_node game = root.append_child("game");
        game.append_attribute("name") = g.name.c_str();
        game.append_child("description").text() = (g.description.empty() ? g.name : g.description).c_str();
        for (const DatRom& r : g.roms) {
            pugi::xml_node rom = game.append_child("rom");
            rom.append_attribute("name") = r.name.c_str();
            if (r.size) rom.append_attribute("size") = std::to_string(*r.size).c_str();
            if (r.crc32) rom.append_attribute("crc") = rom::crc32Hex(*r.crc32).c_str();
            if (r.md5) rom.append_attribute("md5") = rom::toHex(*r.md5).c_str();
            if (r.sha1) rom.append_attribute("sha1") = rom::toHex(*r.sha1).c_str();
        }
    }
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

Result<void> saveLogiqxDat(const std::filesystem::path& path, const Dat& dat,
                           std::span<const std::size_t> games, const std::string& suffix) {
    const std::string xml = writeLogiqxDat(dat, games, suffix);
    const auto* data = reinterpret_cast<const std::uint8_t*>(xml.data());
    auto written = writeFileAtomically(path, {data, xml.size()});
    if (written) return Done{};
    const Error& e = written.error();
    return cannotWrite(e, path, path.string() + ": " + e.description());
}

}  // namespace vantorel::collection
