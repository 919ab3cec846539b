#include "engine/collection/check.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace vantorel::collection {
namespace fs = std::filesystem;
namespace {

using RomRef = std::pair<std::size_t, std::size_t>;  // game, rom

bool isExtensionChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string fileNamePart(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

bool hasImageExtension(std::string_view extension) {
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower == ".bin" || lower == ".md" || lower == ".gen" || lower == ".smd";
}

// Why `name` cannot be a file's name in a folder, or nothing when it can.
std::optional<std::string> unusableName(const std::string& name) {
    if (name.empty()) return std::string("the DAT gives no name");
    if (name == "." || name == "..") return "\"" + name + "\" cannot name a file";
    if (name.find('/') != std::string::npos) return "\"" + name + "\" holds a \"/\"";
    if (name.find('\0') != std::string::npos) return std::string("the name holds a NUL byte");
    if (name.size() > 255) return "\"" + name + "\" is longer than a file name may be";
    return std::nullopt;
}

}  // namespace

std::string_view statusName(Status status) {
    switch (status) {
        case Status::Verified:
            return "verified";
        case Status::Misnamed:
            return "misnamed";
        case Status::Unknown:
            return "unknown";
    }
    return "unknown";
}

NameParts splitName(std::string_view fileName, bool gzip) {
    const auto split = [](std::string_view name) {
        const std::size_t dot = name.find_last_of('.');
        if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 == 0 ||
            name.size() - dot - 1 > 4)
            return NameParts{std::string(name), {}};
        for (std::size_t i = dot + 1; i < name.size(); ++i)
            if (!isExtensionChar(name[i])) return NameParts{std::string(name), {}};
        return NameParts{std::string(name.substr(0, dot)), std::string(name.substr(dot))};
    };
    NameParts parts = split(fileName);
    if (gzip && !parts.extension.empty()) {
        const NameParts inner = split(parts.base);
        if (hasImageExtension(inner.extension)) return {inner.base, inner.extension + parts.extension};
    }
    return parts;
}

std::string nameOf(const ScannedImage& image) {
    if (image.entry && image.imagesInFile != 1) return fileNamePart(*image.entry);
    return image.path.filename().string();
}

std::string wantedBase(const Dat& dat, const Match& match) {
    if (!match.game || *match.game >= dat.games.size()) return {};
    const DatGame& game = dat.games[*match.game];
    if (game.roms.size() > 1 && match.rom && *match.rom < game.roms.size())
        return splitName(fileNamePart(game.roms[*match.rom].name)).base;
    return game.name;
}

CheckResult check(const Dat& dat, const std::vector<ScannedImage>& images) {
    std::map<Sha1, std::vector<RomRef>> bySha1;
    std::map<std::pair<std::uint32_t, std::uint64_t>, std::vector<RomRef>> byCrc;
    std::vector<std::vector<bool>> found(dat.games.size());
    for (std::size_t g = 0; g < dat.games.size(); ++g) {
        const DatGame& game = dat.games[g];
        found[g].assign(game.roms.size(), false);
        for (std::size_t r = 0; r < game.roms.size(); ++r) {
            const DatRom& rom = game.roms[r];
            if (rom.sha1)
                bySha1[*rom.sha1].push_back({g, r});
            else if (rom.crc32 && rom.size)
                byCrc[{*rom.crc32, *rom.size}].push_back({g, r});
        }
    }

    CheckResult out;
    out.games = dat.games.size();
    out.matches.reserve(images.size());
    for (const ScannedImage& image : images) {
        std::vector<RomRef> candidates;
        if (const auto it = bySha1.find(image.sha1); it != bySha1.end()) candidates = it->second;
        if (const auto it = byCrc.find({image.crc32, image.size}); it != byCrc.end())
            candidates.insert(candidates.end(), it->second.begin(), it->second.end());
        Match match;
        if (candidates.empty()) {
            ++out.unknown;
            out.matches.push_back(match);
            continue;
        }
        const std::string base = splitName(nameOf(image), image.archive == archive::Kind::Gzip).base;
        match.status = Status::Misnamed;
        match.game = candidates.front().first;
        match.rom = candidates.front().second;
        for (const RomRef& c : candidates) {
            found[c.first][c.second] = true;
            const Match named{Status::Verified, c.first, c.second};
            if (match.status != Status::Verified && wantedBase(dat, named) == base) match = named;
        }
        out.matches.push_back(match);
    }
    for (std::size_t g = 0; g < dat.games.size(); ++g) {
        const bool had =
            !found[g].empty() && std::all_of(found[g].begin(), found[g].end(), [](bool b) { return b; });
        if (had)
            ++out.have;
        else
            out.missing.push_back(g);
    }
    return out;
}

RenamePlan planRenames(const Dat& dat, const std::vector<ScannedImage>& images, const CheckResult& result) {
    RenamePlan plan;
    std::set<fs::path> taken;
    std::set<fs::path> moved;
    for (std::size_t i = 0; i < images.size() && i < result.matches.size(); ++i) {
        const ScannedImage& image = images[i];
        const Match& match = result.matches[i];
        if (match.status != Status::Misnamed) continue;
        // Nothing is written into an archive: only one holding this image alone is renamed.
        if (image.entry && image.imagesInFile != 1) continue;
        if (!moved.insert(image.path).second) continue;
        const std::string wanted = wantedBase(dat, match);
        const NameParts parts =
            splitName(image.path.filename().string(), image.archive == archive::Kind::Gzip);
        if (auto why = unusableName(wanted)) {
            plan.refused.push_back({image.path, {}, *why});
            continue;
        }
        const fs::path to = image.path.parent_path() / (wanted + parts.extension);
        if (to == image.path) continue;
        std::error_code ec;
        if (taken.count(to) != 0) {
            plan.refused.push_back({image.path, to, "another file is being renamed to that name"});
            continue;
        }
        if (fs::exists(fs::symlink_status(to, ec)) || ec.value() == EACCES) {
            plan.refused.push_back({image.path, to, "a file of that name exists already"});
            continue;
        }
        taken.insert(to);
        plan.steps.push_back({image.path, to});
    }
    return plan;
}

RenameOutcome applyRenames(const RenamePlan& plan) {
    RenameOutcome out;
    out.refused = plan.refused;
    for (const RenameStep& step : plan.steps) {
        int failed = 0;
        if (::renameat2(AT_FDCWD, step.from.c_str(), AT_FDCWD, step.to.c_str(), RENAME_NOREPLACE) != 0) {
            failed = errno;
            // A file system without the no-replace rename: a hard link never replaces either.
            if (failed == EINVAL || failed == ENOSYS) {
                failed = 0;
                if (::link(step.from.c_str(), step.to.c_str()) != 0)
                    failed = errno;
                else if (::unlink(step.from.c_str()) != 0)
                    failed = errno;
            }
        }
        if (failed == 0) {
            out.done.push_back(step);
        } else if (failed == EEXIST) {
            out.refused.push_back({step.from, step.to, "a file of that name exists already"});
        } else {
            out.refused.push_back({step.from, step.to, systemErrorText(failed)});
        }
    }
    return out;
}

Result<CheckedCollection> checkCollection(const CollectionRequest& request, const ProgressFn& progress) {
    CheckedCollection out;
    auto dat = readDatFile(request.dat);
    if (!dat) return dat.error();
    out.dat = std::move(dat).value();
    FileList files = collectFiles(request.roots);
    std::vector<std::filesystem::path> skipped = request.own;
    skipped.push_back(request.dat);
    std::erase_if(files.files, [&](const std::filesystem::path& file) {
        return std::any_of(skipped.begin(), skipped.end(), [&](const std::filesystem::path& other) {
            std::error_code ec;
            return std::filesystem::equivalent(file, other, ec);
        });
    });
    auto scan = scanFiles(files.files, progress);
    if (!scan) return scan.error();
    out.scan = std::move(scan).value();
    out.unreadable = std::move(files.failures);
    out.unreadable.insert(out.unreadable.end(), out.scan.failures.begin(), out.scan.failures.end());
    out.result = check(out.dat, out.scan.images);
    return out;
}

}  // namespace vantorel::collection
