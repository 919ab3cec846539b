#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/common/error.h"
#include "engine/common/file_io.h"
#include "engine/common/progress.h"
#include "engine/rom/checksum.h"
#include "engine/rom/header.h"
#include "engine/rom/identity.h"
#include "engine/rom/layout.h"

namespace vantorel::rom {

// The header fields an editor shows, in the order they are written back.
enum class Field { System, Legal, Domestic, Overseas, Code, Devices, Comment, Region };
inline constexpr std::size_t kFieldCount = 8;

struct FieldSpec {
    Field field;
    std::string_view name;  // as the command line and --json name it
    TextField where;
};
inline constexpr std::array<FieldSpec, kFieldCount> kFieldSpecs = {{
    {Field::System, "system", kSystemName},
    {Field::Legal, "legal", kLegalLine},
    {Field::Domestic, "domestic", kDomesticTitle},
    {Field::Overseas, "overseas", kOverseasTitle},
    {Field::Code, "code", kProductCode},
    {Field::Devices, "devices", kDevices},
    {Field::Comment, "comment", kComment},
    {Field::Region, "region", kRegion},
}};

const FieldSpec& specOf(Field field);
// The field a command-line name stands for.
std::optional<Field> fieldNamed(std::string_view name);

// Failures of editing (ErrorCategory::Format).
inline constexpr int kErrFieldTooLong = 607;  // args: field name, length, width
inline constexpr int kErrNotLatin1 = 608;     // args: field name

// What the setters refuse (a value longer than its field), for callers that check every
// value before a file is open, as a command line does.
[[nodiscard]] Result<void> checkFieldValue(Field field, std::string_view latin1);
// A value given as UTF-8 (a command line, a script) in the one byte per character form the
// setters take; refuses characters beyond ISO-8859-1, then what checkFieldValue refuses.
[[nodiscard]] Result<std::string> fieldValueFromUtf8(Field field, std::string_view utf8);

// One cartridge image open for editing: the whole file, what its header fields hold, what
// has been changed, the checksum, and saving. Both front ends edit through it, so the rules
// live once:
// - A text field shows up to its first NUL (the comment shows each NUL as a blank), without
//   the blanks that pad it. A field typed into goes back padded with what its padding was
//   made of: NULs when a NUL followed its text, blanks when only blanks did or it was full.
//   A field nobody changed goes back byte for byte, whatever it held.
// - An SMD file is edited through the plain image it holds; it is saved back in its own
//   layout, re-interleaved, with its 512-byte copier header and any bytes after its last
//   block as they were.
class HeaderDocument {
public:
    // The bytes of the file at `path` as stored: a plain image, or an SMD file (told by
    // content). Refuses an image too short to hold a header, and an SMD file whose blocks
    // cannot all be read.
    static Result<HeaderDocument> fromImage(Bytes stored, std::filesystem::path path);
    static Result<HeaderDocument> load(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    // The plain image, whatever the file's layout.
    const Bytes& image() const { return image_; }
    // How the file at path() stores it.
    Layout layout() const { return layout_; }

    // A field as an editor box shows it, one byte per character (ISO-8859-1). For Devices:
    // the letters the field holds, in its order, spaces and NULs left out.
    std::string text(Field field) const;
    // The device boxes the field ticks.
    const DeviceBoxes& devices() const { return devices_; }
    // The three region bytes as stored.
    std::string region() const { return readTextField(image_, kRegion); }

    // Changes a text field; the text must fit the field. Devices and Region are handed to
    // their own setters. Setting the text the field showed when loaded puts its own bytes back.
    [[nodiscard]] Result<void> setText(Field field, std::string_view latin1);
    // The ticked boxes: box letters go first in box order, the field's other letters after.
    void setDevices(const DeviceBoxes& boxes);
    // Letters as typed on a command line: box letters ticked, any other letter kept after them.
    [[nodiscard]] Result<void> setDeviceLetters(std::string_view latin1);
    // The region string, up to three characters, padded as a text field is.
    [[nodiscard]] Result<void> setRegion(std::string_view latin1);
    // The ROM end address at 0x1A4: the given one, or the image's size - 1.
    [[nodiscard]] Result<void> setRomEnd(std::optional<std::uint32_t> address);

    bool changed(Field field) const { return changed_[index(field)]; }
    bool anyChanged() const;
    // Something was changed since the file was loaded or last saved.
    bool modified() const { return modified_; }

    // Stored beside computed, over the image as it is now.
    ChecksumPair checksum() const { return CalcChecksum(image_); }
    // Writes the computed value at 0x18E; nothing else changes.
    void fixChecksum();

    // The changed fields, written into the image (ROM start/end and everything else stay).
    // Progress reports each of the eight fields.
    void applyEdits(const ProgressFn& progress = {});
    // The file as saving in `layout` writes it (the edits applied so far).
    [[nodiscard]] Result<Bytes> fileBytes(Layout layout) const;
    // Applies the edits and replaces the document's own file, in its own layout, atomically.
    [[nodiscard]] Result<void> save();
    // The same into `path`, in the layout its name asks for (layoutForName); the document
    // then belongs to that path and layout.
    [[nodiscard]] Result<void> saveAs(const std::filesystem::path& path);
    [[nodiscard]] Result<void> saveAs(const std::filesystem::path& path, Layout layout);

private:
    HeaderDocument() = default;
    static std::size_t index(Field f) { return static_cast<std::size_t>(f); }
    // The field's bytes as loaded (or as last applied).
    std::string storedField(Field field) const { return readTextField(image_, specOf(field).where); }
    Result<void> setPadded(Field field, std::string_view latin1);

    std::filesystem::path path_;
    Bytes image_;
    Layout layout_ = Layout::Bin;
    Bytes copierHeader_;                            // an SMD file's first 512 bytes
    Bytes smdTail_;                                 // bytes of an SMD file after the blocks its header counts
    std::array<std::string, kFieldCount> pending_;  // the new bytes of changed fields
    std::array<bool, kFieldCount> changed_{};
    DeviceBoxes devices_{};
    bool modified_ = false;
};

// SMD for a name ending in .smd (any case), BIN for any other.
Layout layoutForName(const std::filesystem::path& path);

// The byte a field's padding is made of: NUL when one follows its shown text, else a blank.
char paddingOf(Field field, std::string_view stored);

// Builds the text an editor box shows for the raw bytes of a field.
std::string shownText(Field field, std::string_view stored);

// An image opened for editing, as a window shows it: the document, what the file is (size,
// layout, hashes; none where they could not be taken) and the checksum as loaded.
struct OpenedHeader {
    HeaderDocument document;
    std::optional<Identity> identity;
    ChecksumPair checksum;
};

// Reads the image at `path` (a plain or SMD file, or the archive's `entry`, chosen as
// loadImage chooses) and opens it for editing.
Result<OpenedHeader> openHeader(const std::filesystem::path& path, std::optional<std::string> entry = {});

// What a window shows once an image is saved: the file as it now is (none where it could
// not be taken).
struct SavedHeader {
    std::optional<Identity> identity;
};

// Saves `doc` to `target`: over its own file in its own layout (save), or into another
// file in the layout its name asks for (saveAs).
Result<SavedHeader> saveHeader(HeaderDocument& doc, const std::filesystem::path& target);

}  // namespace vantorel::rom
