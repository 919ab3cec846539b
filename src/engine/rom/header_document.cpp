#include "engine/rom/header_document.h"

#include <algorithm>

#include "engine/common/text.h"
#include "engine/convert/smd.h"
#include "engine/rom/load_image.h"
#include "engine/rom/rom_image.h"
#include "engine/rom/rom_range.h"

namespace vantorel::rom {

const FieldSpec& specOf(Field field) {
    return kFieldSpecs[static_cast<std::size_t>(field)];
}

std::optional<Field> fieldNamed(std::string_view name) {
    for (const FieldSpec& s : kFieldSpecs)
        if (s.name == name) return s.field;
    return std::nullopt;
}

std::string shownText(Field field, std::string_view stored) {
    if (field == Field::Devices) {
        std::string letters;
        for (char c : stored)
            if (c != ' ' && c != '\0') letters += c;
        return letters;
    }
    std::string shown;
    if (field == Field::Comment) {
        // Backup RAM and modem descriptors put binary zeros here: each shows as a blank.
        shown = stored;
        std::replace(shown.begin(), shown.end(), '\0', ' ');
    } else {
        // A box shows the text only up to its first NUL; the zeros after it are padding.
        shown = stored.substr(0, stored.find('\0'));
    }
    // Blanks that pad a title are no part of it: a box full of them would take no typing.
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

char paddingOf(Field field, std::string_view stored) {
    if (field == Field::Devices) return ' ';
    // What follows the shown text is its padding: zeros if any byte of it is one (the first
    // NUL ends a text), blanks otherwise, and blanks for a field the text fills.
    const std::size_t length = shownText(field, stored).size();
    return stored.find('\0', length) != std::string_view::npos ? '\0' : ' ';
}

Layout layoutForName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".smd" ? Layout::Smd : Layout::Bin;
}

Result<void> checkFieldValue(Field field, std::string_view latin1) {
    const FieldSpec& def = specOf(field);
    if (latin1.size() <= def.where.width) return Done{};
    const std::string name(def.name);
    const std::string length = std::to_string(latin1.size());
    const std::string width = std::to_string(def.where.width);
    return Error(ErrorCategory::Format, kErrFieldTooLong, "prVantor.frmHeadEdit.WriteHeader",
                 "the value of " + name + " is " + length + " characters long; the field holds " + width,
                 {name, length, width});
}

Result<std::string> fieldValueFromUtf8(Field field, std::string_view utf8) {
    std::string latin1 = text::utf8ToLatin1(utf8);
    // Characters beyond ISO-8859-1 (and malformed bytes) come back as '?': they do not survive.
    if (text::latin1ToUtf8(latin1) != utf8) {
        const std::string name(specOf(field).name);
        return Error(ErrorCategory::Format, kErrNotLatin1, "prVantor.frmHeadEdit.WriteHeader",
                     "the value of " + name + " has characters outside ISO-8859-1", {name});
    }
    if (auto fits = checkFieldValue(field, latin1); !fits) return fits.error();
    return latin1;
}

Result<HeaderDocument> HeaderDocument::fromImage(Bytes stored, std::filesystem::path path) {
    HeaderDocument doc;
    if (detectLayout(stored) == Layout::Smd) {
        auto plain = convert::smdToBin(stored);
        if (!plain) return plain.error();
        doc.layout_ = Layout::Smd;
        const std::size_t blocksEnd = convert::kSmdHeaderSize + plain.value().size();
        doc.copierHeader_.assign(stored.begin(), stored.begin() + convert::kSmdHeaderSize);
        doc.smdTail_.assign(stored.begin() + static_cast<std::ptrdiff_t>(blocksEnd), stored.end());
        doc.image_ = std::move(plain).value();
    } else {
        doc.image_ = std::move(stored);
    }
    if (auto fits = checkHeaderFits(doc.image_.size()); !fits) return fits.error();
    doc.path_ = std::move(path);
    doc.devices_ = devicesFromField(readTextField(doc.image_, kDevices));
    return doc;
}

Result<HeaderDocument> HeaderDocument::load(const std::filesystem::path& path) {
    auto image = LoadRomImage(path);
    if (!image) return image.error();
    return fromImage(std::move(image).value(), path);
}

std::string HeaderDocument::text(Field field) const {
    const std::size_t i = index(field);
    return shownText(field, changed_[i] ? pending_[i] : storedField(field));
}

Result<void> HeaderDocument::setText(Field field, std::string_view latin1) {
    if (field == Field::Devices) return setDeviceLetters(latin1);
    return setPadded(field, latin1);
}

Result<void> HeaderDocument::setPadded(Field field, std::string_view latin1) {
    if (auto fits = checkFieldValue(field, latin1); !fits) return fits;
    const std::size_t i = index(field);
    const std::string stored = storedField(field);
    if (latin1 == shownText(field, stored)) {
        // Back to what it showed: its own bytes, hidden ones after a NUL included.
        if (changed_[i]) modified_ = true;
        changed_[i] = false;
        pending_[i].clear();
        return Done{};
    }
    std::string bytes(latin1);
    bytes.resize(stored.size(), paddingOf(field, stored));
    if (bytes == (changed_[i] ? pending_[i] : stored)) return Done{};
    pending_[i] = std::move(bytes);
    changed_[i] = true;
    modified_ = true;
    return Done{};
}

void HeaderDocument::setDevices(const DeviceBoxes& boxes) {
    const std::size_t i = index(Field::Devices);
    const std::string current = changed_[i] ? pending_[i] : storedField(Field::Devices);
    const std::string field = deviceField(boxes, current);
    devices_ = boxes;
    if (field == current) return;
    pending_[i] = field;
    changed_[i] = true;
    modified_ = true;
}

Result<void> HeaderDocument::setDeviceLetters(std::string_view latin1) {
    if (auto fits = checkFieldValue(Field::Devices, latin1); !fits) return fits;
    const std::size_t i = index(Field::Devices);
    const std::string current = changed_[i] ? pending_[i] : storedField(Field::Devices);
    devices_ = devicesFromField(latin1);
    const std::string field = deviceField(devices_, latin1);
    if (field == current) return Done{};
    pending_[i] = field;
    changed_[i] = true;
    modified_ = true;
    return Done{};
}

Result<void> HeaderDocument::setRegion(std::string_view latin1) {
    return setPadded(Field::Region, latin1);
}

Result<void> HeaderDocument::setRomEnd(std::optional<std::uint32_t> address) {
    const auto at = image_.begin() + kRomEndOffset;
    std::array<std::uint8_t, 4> before{};
    std::copy(at, at + 4, before.begin());
    if (!address) {
        if (auto set = setRomEndToSize(image_); !set) return set;
    } else {
        for (std::size_t k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(*address >> (8 * (3 - k)));
    }
    if (!std::equal(before.begin(), before.end(), at)) modified_ = true;
    return Done{};
}

bool HeaderDocument::anyChanged() const {
    return std::any_of(changed_.begin(), changed_.end(), [](bool c) { return c; });
}

void HeaderDocument::fixChecksum() {
    const ChecksumPair pair = CalcChecksum(image_);
    if (pair.matches()) return;
    (void)storeChecksum(image_, pair.computed());  // the image always holds a header
    modified_ = true;
}

void HeaderDocument::applyEdits(const ProgressFn& progress) {
    std::int64_t step = 0;
    for (const FieldSpec& s : kFieldSpecs) {
        const std::size_t i = index(s.field);
        if (changed_[i]) writeTextField(image_, s.where, pending_[i]);
        changed_[i] = false;
        pending_[i].clear();
        (void)keepGoing(progress, ++step, kFieldCount);
    }
}

Result<Bytes> HeaderDocument::fileBytes(Layout layout) const {
    if (layout == Layout::Bin) return image_;
    auto smd = convert::binToSmd(image_);
    if (!smd) return smd.error();
    Bytes file = std::move(smd).value();
    // The file this came from keeps its copier header and whatever followed its blocks.
    if (layout_ == Layout::Smd) {
        std::copy(copierHeader_.begin(), copierHeader_.end(), file.begin());
        file.insert(file.end(), smdTail_.begin(), smdTail_.end());
    }
    return file;
}

Result<void> HeaderDocument::save() {
    return saveAs(path_, layout_);
}

Result<void> HeaderDocument::saveAs(const std::filesystem::path& path) {
    return saveAs(path, layoutForName(path));
}

Result<void> HeaderDocument::saveAs(const std::filesystem::path& path, Layout layout) {
    applyEdits();
    if (layout == Layout::Bin) {
        if (auto written = WriteRomImage(path, image_); !written) return written;
    } else {
        auto file = fileBytes(layout);
        if (!file) return file.error();
        if (auto written = WriteRomImage(path, file.value()); !written) return written;
        if (layout_ != Layout::Smd) {
            // From now on the file's header is the one just written.
            copierHeader_.assign(file.value().begin(), file.value().begin() + convert::kSmdHeaderSize);
            smdTail_.clear();
        }
    }
    if (layout == Layout::Bin) {
        copierHeader_.clear();
        smdTail_.clear();
    }
    layout_ = layout;
    path_ = path;
    modified_ = false;
    return Done{};
}

Result<OpenedHeader> openHeader(const std::filesystem::path& path, std::optional<std::string> entry) {
    auto image = loadImage(path, std::move(entry));
    if (!image) return image.error();
    std::optional<Identity> identity;
    if (auto known = identify(image.value())) identity = std::move(known).value();
    auto doc = HeaderDocument::fromImage(std::move(image.value().data), path);
    if (!doc) return doc.error();
    const ChecksumPair checksum = doc.value().checksum();
    return OpenedHeader{std::move(doc).value(), std::move(identity), checksum};
}

Result<SavedHeader> saveHeader(HeaderDocument& doc, const std::filesystem::path& target) {
    auto written = target == doc.path() ? doc.save() : doc.saveAs(target);
    if (!written) return written.error();
    SavedHeader saved;
    if (auto file = doc.fileBytes(doc.layout()))
        if (auto now = identify(LoadedImage{std::move(file).value(), target, std::nullopt}))
            saved.identity = std::move(now).value();
    return saved;
}

}  // namespace vantorel::rom
