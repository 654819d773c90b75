/*
 * Reads a registry hive file through the hivex library behind the RegistryHive interface.
 * OpenRegistryHive opens the hive and hands the handle to HivexHive, which owns it, cannot be
 * copied, and closes it on destruction. Each query first walks the key path from the root with
 * Key, then asks hivex for a value or the children; strings and arrays hivex allocates are held in
 * Owned so they are released with free.
 */
#include <hivex.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform_error.h"
#include "platform/registry_hive.h"

namespace dorvane::platform {

namespace {

// What the hive library hands back with malloc, freed with free.
struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeMemory>;

constexpr hive_type kRegSz = hive_t_REG_SZ;
constexpr hive_type kRegExpandSz = hive_t_REG_EXPAND_SZ;

class HivexHive final : public RegistryHive {
  public:
    explicit HivexHive(hive_h* hive) : hive_(hive) {}
    ~HivexHive() override { hivex_close(hive_); }
    HivexHive(const HivexHive&) = delete;
    HivexHive& operator=(const HivexHive&) = delete;

    bool KeyExists(const std::string& keyPath) const override { return Key(keyPath) != 0; }

    std::optional<RegistryValue> ReadValue(const std::string& keyPath,
                                           const std::string& valueName) const override {
        const hive_node_h key = Key(keyPath);
        if (key == 0) return std::nullopt;
        const hive_value_h value = hivex_node_get_value(hive_, key, valueName.c_str());
        if (value == 0) return std::nullopt;
        hive_type type{};
        std::size_t length = 0;
        if (hivex_value_type(hive_, value, &type, &length) != 0) return std::nullopt;
        RegistryValue result;
        // ZeroLength is set before the type check, so it is told for values of every type.
        result.ZeroLength = length == 0;
        // Only REG_SZ and REG_EXPAND_SZ are decoded; any other type reports just Other and
        // ZeroLength.
        if (type != kRegSz && type != kRegExpandSz) {
            result.Type = RegistryValueType::Other;
            return result;
        }
        result.Type = type == kRegSz ? RegistryValueType::Text : RegistryValueType::ExpandText;
        // Text that is not UTF-16 reads as empty: nothing usable is recorded there.
        if (const Owned<char> text{hivex_value_string(hive_, value)}) result.Text = text.get();
        return result;
    }

    std::vector<std::string> SubkeyNames(const std::string& keyPath) const override {
        std::vector<std::string> names;
        const hive_node_h key = Key(keyPath);
        if (key == 0) return names;
        const Owned<hive_node_h> children{hivex_node_children(hive_, key)};
        // hivex gives a 0-terminated array of nodes, or null, which yields no names; a child whose
        // name cannot be read is skipped.
        for (const hive_node_h* child = children.get(); child != nullptr && *child != 0; ++child) {
            if (const Owned<char> name{hivex_node_name(hive_, *child)})
                names.emplace_back(name.get());
        }
        return names;
    }

  private:
    // The node of a path such as "\Identities\{...}"; 0 when a part is missing.
    hive_node_h Key(const std::string& keyPath) const {
        hive_node_h node = hivex_root(hive_);
        std::size_t start = 0;
        while (node != 0 && start < keyPath.size()) {
            const std::size_t end = std::min(keyPath.find('\\', start), keyPath.size());
            // Empty parts are skipped, so leading, doubled or trailing backslashes do not matter:
            // "\Identities\{x}" looks up "Identities" then "{x}", and an empty path is the root.
            if (end > start) {
                node =
                    hivex_node_get_child(hive_, node, keyPath.substr(start, end - start).c_str());
            }
            start = end + 1;
        }
        return node;
    }

    hive_h* hive_;
};

}  // namespace

std::unique_ptr<RegistryHive> OpenRegistryHive(const std::string& path) {
    hive_h* hive = hivex_open(path.c_str(), 0);
    if (hive == nullptr) {
        // hivex_open leaves its reason in errno, which becomes the end of the message.
        throw PlatformError("Cannot read registry hive " + path + ": " + std::strerror(errno));
    }
    return std::make_unique<HivexHive>(hive);
}

}  // namespace dorvane::platform
