// Character animation: an animator holding the parameters, triggers and layer weights that the
// content's pose function reads every frame to pose the bones, and a skinned mesh renderer
// whose blend shapes reshape the body.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/mesh.h"

namespace engine {

class Animator;

/// Poses the bones (objects of the character's hierarchy) from the animator's state; `seconds`
/// is the game time since the previous call. The content supplies it; it may consume triggers.
using PoseFunction = std::function<void(Animator& animator, float seconds)>;

/// The state a character's animation is driven by: integer parameters, triggers and layer
/// weights. Every frame, in the late update and while the animator is active and enabled, it
/// calls its pose function; a disabled animator poses nothing, so physics or tweens can move
/// the bones. Parameters and weights can be set while it is disabled and apply once it is on.
///
/// Traces: `{"ev":"anim","obj":name,"param":name,"value":v}` when an integer parameter takes a
/// new value (setting the value it already has is not traced), and
/// `{"ev":"anim","obj":name,"trigger":name}` on every `setTrigger`; values set while a scene or
/// template copy is being built are configuration and not traced.
class Animator : public Component {
public:
    /// An animator with `layerCount` layers (at least 1); layer 0, the base layer, has weight 1
    /// and the others 0.
    explicit Animator(int layerCount = 1);

    /// Sets an integer parameter (any name; parameters exist once set).
    void setInteger(const std::string& name, int value);
    /// An integer parameter; 0 when it was never set.
    int getInteger(const std::string& name) const;

    /// Sets a trigger: it stays set until the pose function consumes it or it is reset.
    void setTrigger(const std::string& name);
    /// Clears a trigger without it being used.
    void resetTrigger(const std::string& name);
    /// True while the trigger is set (does not consume it).
    bool isTriggerSet(const std::string& name) const { return triggers_.contains(name); }
    /// For the pose function: true if the trigger is set, clearing it, so one set is used once.
    bool consumeTrigger(const std::string& name);

    /// Number of layers.
    int layerCount() const { return static_cast<int>(layerWeights_.size()); }
    /// Sets the weight of layer `index`, clamped to 0..1. An index outside 0..layerCount()−1 or
    /// a non-finite weight logs an error and changes nothing.
    void setLayerWeight(int index, float weight);
    /// The weight of layer `index`; 0 for an index outside the layers.
    float getLayerWeight(int index) const;

    /// Sets the pose function (null for none).
    void setPoseFunction(PoseFunction f) { pose_ = std::move(f); }

protected:
    /// Calls the pose function with the frame time.
    void lateUpdate() override;

private:
    std::map<std::string, int> integers_;
    std::set<std::string> triggers_;
    std::vector<float> layerWeights_;
    PoseFunction pose_;
};

/// Draws a mesh whose vertices are moved by weighted blend shapes. Weights use the 0 to 100
/// scale: 0 is the base mesh, 100 the full shape, 50 halfway; several shapes add up. A weight
/// above 100 carries the shape on past the full shape in the same direction (135 moves every
/// vertex 1.35 times its offset), so a body keeps widening past its modelled size; a weight
/// below 0 counts as 0.
class SkinnedMeshRenderer : public Renderer {
public:
    /// A renderer without a mesh.
    SkinnedMeshRenderer() = default;
    /// A renderer of `mesh` (with its blend shapes) and the shared material `material`.
    explicit SkinnedMeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material = nullptr);

    /// The base mesh (may be null).
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    /// Sets the base mesh; every blend weight goes back to 0.
    void setSharedMesh(std::shared_ptr<Mesh> m);
    /// Number of blend shapes of the mesh (0 without one).
    int blendShapeCount() const { return mesh_ ? mesh_->blendShapeCount() : 0; }

    /// Sets the weight of blend shape `index`; a negative weight is taken as 0. An index outside
    /// the mesh's shapes or a non-finite weight logs an error and changes nothing.
    void setBlendShapeWeight(int index, float weight);
    /// The weight of blend shape `index`; 0 for an index outside the mesh's shapes.
    float getBlendShapeWeight(int index) const;

    /// The vertices as drawn: base positions plus each shape's offsets times weight / 100.
    const std::vector<Vec3>& deformedVertices() const;
    /// The normals as drawn (with the shapes' normal offsets, renormalised).
    const std::vector<Vec3>& deformedNormals() const;
    /// Changes whenever the drawn vertices change (starts at 1).
    std::uint64_t revision() const { return revision_; }

private:
    void rebuild() const;
    std::shared_ptr<Mesh> mesh_;
    std::vector<float> weights_;
    std::uint64_t revision_ = 1;
    mutable bool dirty_ = true;
    mutable std::vector<Vec3> vertices_;
    mutable std::vector<Vec3> normals_;
};

}  // namespace engine
