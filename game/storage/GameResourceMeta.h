// One picture a storage is asked to prepare: its kind, the category it belongs to (task pictures and
// category icons) and its name without extension ("7", "7_2", "icon", "english", a group's icon).
// The remote storage fills in where the picture lives and how its preparation went.
#pragma once
#include <optional>
#include <string>

#include "engine/io/Json.h"

enum class ResourceType : int { task_picture = 0, category_icon = 1, subcategory_icon = 2, flag_icon = 3 };

struct GameResourceMeta {
    ResourceType type = ResourceType::task_picture;
    std::optional<std::string> parent;  // the category's `name` for task pictures and category icons
    std::string name;

    // Set by the remote storage while it prepares the picture; an entry ends with one flag set.
    bool IsReady = false;    // the cached file exists, or has been written
    bool isFailed = false;   // the name, the download or the file write failed
    std::string FilePath;    // full path of the cached file
    std::string Url;         // full address of the picture on the content server

    GameResourceMeta() = default;
    GameResourceMeta(ResourceType t, std::string parentName, std::string pictureName)
        : type(t), parent(std::move(parentName)), name(std::move(pictureName)) {}
    GameResourceMeta(ResourceType t, std::string pictureName) : type(t), name(std::move(pictureName)) {}

    // The same picture (the preparation's state is not compared).
    bool operator==(const GameResourceMeta& o) const { return type == o.type && parent == o.parent && name == o.name; }

    // The text form: {"type":0,"parent":"Animals","name":"7"} (parent null when it has none).
    std::string ToString() const { return eng::toJsonText(*this); }

    template <class IO>
    void fields(IO& io) {
        io("type", type);
        io("parent", parent);
        io("name", name);
    }
};
