// Precompiled header for the engine and game libraries: heavy standard and library headers only.
#pragma once
#include <algorithm>
#include <any>
#include "engine/core/Coroutine.h"
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <nlohmann/json.hpp>
