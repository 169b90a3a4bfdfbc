#include "platform/linux/audio/PipeWireRoute.h"

#include <spa/param/param.h>
#include <spa/param/route.h>
#include <spa/pod/parser.h>
#include <spa/utils/json.h>

// SPA's parser macros expand to C casts.
#pragma GCC diagnostic ignored "-Wold-style-cast"

#include <array>
#include <cstring>

namespace kivo {

std::optional<PipeWireRoute> parseRoute(const spa_pod* param) {
    if (param == nullptr || !spa_pod_is_object_type(param, SPA_TYPE_OBJECT_ParamRoute)) {
        return std::nullopt;
    }
    std::uint32_t direction = 0;
    std::int32_t device = 0;
    const spa_pod* info = nullptr;
    if (spa_pod_parse_object(param, SPA_TYPE_OBJECT_ParamRoute, nullptr, SPA_PARAM_ROUTE_direction,
                             SPA_POD_Id(&direction), SPA_PARAM_ROUTE_device, SPA_POD_Int(&device),
                             SPA_PARAM_ROUTE_info, SPA_POD_OPT_Pod(&info)) < 0 ||
        device < 0) {
        return std::nullopt;
    }
    PipeWireRoute route;
    route.device = static_cast<std::uint32_t>(device);
    route.output = direction == SPA_DIRECTION_OUTPUT;
    // info: Struct(Int n, (String key, String value) x n).
    spa_pod_parser parser;
    spa_pod_frame frame;
    std::int32_t count = 0;
    if (info == nullptr) {
        return route;
    }
    spa_pod_parser_pod(&parser, info);
    if (spa_pod_parser_push_struct(&parser, &frame) < 0 ||
        spa_pod_parser_get_int(&parser, &count) < 0) {
        return route;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const char* key = nullptr;
        const char* value = nullptr;
        if (spa_pod_parser_get_string(&parser, &key) < 0 ||
            spa_pod_parser_get_string(&parser, &value) < 0) {
            break;
        }
        if (key != nullptr && value != nullptr && std::strcmp(key, "port.type") == 0) {
            route.portType = value;
        }
    }
    return route;
}

std::string defaultSinkName(std::string_view json) {
    spa_json outer;
    spa_json object;
    spa_json_init(&outer, json.data(), json.size());
    if (spa_json_enter_object(&outer, &object) <= 0) {
        return {};
    }
    std::array<char, 64> key{};
    while (spa_json_get_string(&object, key.data(), static_cast<int>(key.size())) > 0) {
        if (std::strcmp(key.data(), "name") == 0) {
            std::array<char, 1024> name{};
            if (spa_json_get_string(&object, name.data(), static_cast<int>(name.size())) > 0) {
                return name.data();
            }
            return {};
        }
        const char* skipped = nullptr;
        if (spa_json_next(&object, &skipped) <= 0) {
            break;
        }
    }
    return {};
}

} // namespace kivo
