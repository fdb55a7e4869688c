// Building objects from templates, and copying live objects: the parsed
// templates are kept by resource path for the rest of the run.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/template_def.h"

namespace tk {

class ComponentTable;
class Object;
class Resources;
class Scene;

class TemplateBuilder {
public:
    TemplateBuilder(Scene& scene, const ComponentTable& table, Resources& resources);
    ~TemplateBuilder();
    TemplateBuilder(const TemplateBuilder&) = delete;
    TemplateBuilder& operator=(const TemplateBuilder&) = delete;

    // The parsed template at a resource path; null when it is missing or
    // malformed (logged once).
    const TemplateDef* load(const std::string& resourcePath);
    // A copy of a template under parent, at a world place when one is
    // given; null, logged, when it cannot be built.
    Object* build(const TemplateDef& def, Object* parent, const Vec3* worldPos, const Vec3* worldEuler);
    // A copy of a live object's whole tree.
    Object* copy(Object& source, Object* parent, Vec3 worldPos, Vec3 worldEuler);
    // While something is being built its components meet no creation hook.
    bool building() const { return building_ > 0; }

private:
    Scene& scene_;
    const ComponentTable& table_;
    Resources& resources_;
    int building_ = 0;
    std::map<std::string, std::unique_ptr<TemplateDef>> templates_;
    std::map<std::string, bool> badTemplates_;
};

}  // namespace tk
