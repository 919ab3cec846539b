#include "engine/common/settings.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "engine/common/ini.h"
#include "engine/common/paths.h"

namespace vantorel::settings {
namespace fs = std::filesystem;
fs::path filePathFor(const fs::path& exePath) {
    return filePathFor(exePath, ::access(exePath.parent_path().c_str(), W_OK) == 0);
}

fs::path filePathFor(const fs::path& exePath, bool exeFolderWritable) {
    const std::string name = exePath.stem().string() + ".ini";
    const fs::path beside = exePath.parent_path() / name;
    std::error_code ec;
    if (exeFolderWritable || fs::exists(beside, ec)) return beside;
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        config = xdg;
    else
        config = paths::homeFolder() / ".config";
    return config / "vantorel" / name;
}

fs::path filePath() {
    return filePathFor(paths::executablePath());
}

std::string read(const fs::path& file, std::string_view section, std::string_view key) {
    return ReadIniValue(file, section, key);
}

Result<void> write(const fs::path& file, std::string_view section, std::string_view key,
                   std::string_view value) {
    auto written = WriteIniValue(file, section, key, value);
    if (!written)
        return Error(
            ErrorCategory::Settings, kWriteFailed, "prVantor.modAPIs.WriteIniValue",
            "The settings could not be saved in \"" + file.string() + "\": " + written.error().description(),
            {file.string(), written.error().description()});
    return Done{};
}

namespace {
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || at != end || text.empty()) return std::nullopt;
    return value;
}
}  // namespace

std::optional<WindowPlace> windowPlace(const fs::path& file) {
    const auto number = [&](std::string_view key) { return wholeNumber(read(file, section::Window, key)); };
    const auto left = number(key::Left), top = number(key::Top);
    const auto width = number(key::Width), height = number(key::Height);
    if (!left || !top || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    WindowPlace place{*left, *top, *width, *height, read(file, section::Window, key::Maximized) == "1"};
    return place;
}

Result<void> writeWindowPlace(const fs::path& file, const WindowPlace& place) {
    const std::pair<std::string_view, std::string> values[] = {
        {key::Left, std::to_string(place.left)},       {key::Top, std::to_string(place.top)},
        {key::Width, std::to_string(place.width)},     {key::Height, std::to_string(place.height)},
        {key::Maximized, place.maximized ? "1" : "0"},
    };
    for (const auto& [key, value] : values)
        if (auto written = write(file, section::Window, key, value); !written) return written;
    return Done{};
}

std::string languageFile(const fs::path& file) {
    return read(file, section::Idioma, key::Idioma);
}

std::string storedRomFolder(const fs::path& file) {
    return read(file, section::ROMs, key::Directorio);
}

std::string romFolder(const fs::path& file) {
    std::string folder = storedRomFolder(file);
    if (folder.empty()) return paths::withTrailingSlash(paths::homeFolder().string());
    return folder;
}

}  // namespace vantorel::settings

namespace vantorel {
std::string SetRomFolder(const std::filesystem::path& settingsFile) {
    return settings::romFolder(settingsFile);
}
}  // namespace vantorel
