// The UI step of the input phase (GUI pass, named taps, hit-testing of screen taps, press
// ownership) and the walk over the canvases that drawing and hit-testing share.
#include "engine_api/ui_system.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/ui/layout.h"
#include "engine_api/object.h"
#include "platform/screen.h"
#include "engine_api/world.h"

namespace engine::ui {

/// A blocking element: its object, its screen rectangle, and the button a tap on it reaches.
struct UiSystem::Target {
    // topTarget tests this before use, so an entry whose object has gone since the walk is passed
    // over.
    Ref<Object> object;
    Rect rect;
    // Null when neither the element nor its parents have a button that is shown. The element still
    // blocks: step consumes the tap and clicks nothing.
    Ref<Button> button;
};

namespace {

// The one visibility test for canvases, graphics, selectables and buttons, so a graphic that
// drawList leaves out does not block taps as a graphic either.
bool shown(const Component& c) { return c.enabled() && c.object().activeInHierarchy(); }

/// The canvases at the root of the UI that are shown, bottom first.
std::vector<Canvas*> rootCanvases(const World& world) {
    std::vector<Canvas*> roots;
    // A canvas nested below another is left out here because walk reaches it from its root;
    // listing it too would visit its objects twice.
    for (Canvas* c : world.findObjectsOfType<Canvas>())
        if (shown(*c) && layout::rootCanvasOf(c->object()) == c) roots.push_back(c);
    // The sort must be stable: canvases of equal order keep the order they were found in. With
    // A=5, B=0, C=5 the result is B, A, C, so C is on top for drawing and for taps alike.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

/// Walks the shown UI objects in drawing order (parents before children, siblings in order),
/// calling `visit(object, placement)` for each.
template <class Visit>
void walk(Object& o, const layout::Placement& p, Visit& visit) {
    // `o` itself is not tested here. rootCanvases vouches for the roots and the loop below for the
    // children.
    visit(o, p);
    for (Object* child : o.children()) {
        if (!child->activeInHierarchy()) continue;
        // A canvas switched off below another hides what is under it.
        if (const Canvas* nested = child->getComponent<Canvas>(); nested && !nested->enabled()) continue;
        // Each placement derives from the parent's, so one pass downwards places the whole tree.
        walk(*child, layout::placeChild(*child, p), visit);
    }
}

template <class Visit>
void walkAll(const World& world, Vec2 screen, Visit visit) {
    // One canvas is finished before the next begins, so whatever comes later in the walk lies on
    // top. topTarget relies on this.
    for (const Canvas* c : rootCanvases(world)) walk(c->object(), layout::placeRoot(*c, screen), visit);
}

/// The button a tap on `o` reaches: the nearest enabled one on it or its parents.
Button* handlerOf(const Object& o) {
    // A button that is not shown is passed over, not treated as a stop: a tap on a disabled button
    // inside an enabled one reaches the outer one.
    for (const Object* at = &o; at; at = at->parent())
        for (Button* b : at->getComponents<Button>())
            if (shown(*b)) return b;
    return nullptr;
}

}  // namespace

// The registered function captures `this`, so the system must stay at its address until the
// destructor unregisters it. World runs it after polling the input source and sending the focus
// and pause hooks.
UiSystem::UiSystem(World& world) : world_(world) {
    world_.provide<UiSystem>(this);
    systemId_ = world_.addSystem(FramePhase::Input, [this] { step(); }, "ui");
}

UiSystem::~UiSystem() {
    world_.removeSystem(systemId_);
    // Another UiSystem may have been provided in the meantime; its registration is left alone.
    if (world_.service<UiSystem>() == this) world_.provide<UiSystem>(nullptr);
}

Vec2 UiSystem::screenSize() const {
    if (screenOverride_) return *screenOverride_;
    const Screen& screen = Screen::of(world_);
    return {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
}

Vec2 UiSystem::scaleBasis() const {
    if (screenOverride_) return *screenOverride_;
    const Screen& screen = Screen::of(world_);
    if (screen.width() <= screen.height()) return {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
    // A wide screen: a 9:16 column as wide as the screen is tall, so a unit is as big as on the
    // same phone held upright.
    const auto h = static_cast<float>(screen.height());
    return {h, h * 16.0f / 9.0f};
}

void UiSystem::setScreenSize(Vec2 pixels) {
    // Written as a negated comparison so that NaN is refused too: `NaN <= 0` is false, but `!(NaN
    // > 0)` is true.
    if (!(pixels.x > 0) || !(pixels.y > 0)) {
        const Vec2 now = screenSize();
        world_.log().error("UI: screen size " + std::to_string(pixels.x) + "x" + std::to_string(pixels.y) +
                           " refused; keeping " + std::to_string(now.x) + "x" + std::to_string(now.y));
        return;
    }
    screenOverride_ = pixels;
}

std::vector<UiSystem::Target> UiSystem::collectTargets() const {
    std::vector<Target> out;
    walkAll(world_, screenSize(), [&](Object& o, const layout::Placement& p) {
        // An object gives at most one target however many of its components block. A graphic with
        // raycastTarget off lets taps through, unless another component of the object blocks.
        bool blocks = false;
        for (const auto& c : o.components()) {
            if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && shown(*g) && g->raycastTarget)
                blocks = true;
            else if (const auto* s = dynamic_cast<const Selectable*>(c.get()); s && shown(*s))
                blocks = true;
        }
        if (blocks) out.push_back({Ref<Object>(&o), p.screen, Ref<Button>(handlerOf(o))});
    });
    return out;
}

// The result points into `targets`, so it is valid only while the caller keeps that vector
// unchanged. The scan runs backwards because the list is bottom first.
const UiSystem::Target* UiSystem::topTarget(const std::vector<Target>& targets, Vec2 point) const {
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if (it->object && it->rect.contains(point)) return &*it;
    return nullptr;
}

// The targets are gathered anew on each call, so the answer fits the current layout at the price
// of a full walk. Immediate-mode buttons are not considered; pointerOverUi checks those itself.
Object* UiSystem::raycast(Vec2 point) const {
    const std::vector<Target> targets = collectTargets();
    const Target* t = topTarget(targets, point);
    return t ? t->object.get() : nullptr;
}

// Null has three meanings here: an immediate-mode button covers the point, nothing blocks there,
// or the top element has no button to reach.
Button* UiSystem::buttonAt(Vec2 point) const {
    for (const ImmediateButton& b : immediate_)
        if (b.rect.contains(point)) return nullptr;
    const std::vector<Target> targets = collectTargets();
    const Target* t = topTarget(targets, point);
    return t ? t->button.get() : nullptr;
}

bool UiSystem::pointerOverUi() const {
    if (world_.input().pointerConsumed()) return true;
    const Vec2 p = world_.input().pointerPosition();
    for (const ImmediateButton& b : immediate_)
        if (b.rect.contains(p)) return true;
    return raycast(p) != nullptr;
}

std::vector<UiDrawItem> UiSystem::drawList() const {
    std::vector<UiDrawItem> out;
    walkAll(world_, screenSize(), [&](Object& o, const layout::Placement& p) {
        const float canvasScale = std::fabs(p.toScreen.scale.y);
        for (const auto& c : o.components()) {
            if (const auto* img = dynamic_cast<const Image*>(c.get()); img && shown(*img)) {
                UiDrawItem item;
                item.kind = UiDrawItem::Kind::Image;
                item.rect = p.screen;
                item.visible = img->visibleRect(p.screen);
                item.uv = img->visibleUv();
                item.color = img->color();
                item.sprite = img->sprite;
                if (img->type == ImageType::Simple) item.cornerRadius = img->cornerRadius * canvasScale;
                item.object = Ref<Object>(&o);
                out.push_back(std::move(item));
            } else if (const auto* txt = dynamic_cast<const Text*>(c.get()); txt && shown(*txt)) {
                UiDrawItem item;
                item.kind = UiDrawItem::Kind::Text;
                item.rect = item.visible = p.screen;
                item.color = txt->color();
                item.text = txt->text();
                item.fontSizePixels = static_cast<int>(std::lround(static_cast<float>(txt->fontSize()) * canvasScale));
                item.alignment = txt->alignment;
                item.object = Ref<Object>(&o);
                out.push_back(std::move(item));
            }
        }
    });
    return out;
}

// Decides at once whether the button is tapped, then records it for later hit tests. Outside the
// GUI pass the open tap lists are empty, so a call there returns false but still adds the button.
bool UiSystem::immediateButton(Component& owner, Rect rect, const std::string& text, const GuiStyle* style) {
    ImmediateButton b;
    b.rect = rect;
    b.text = text;
    if (style) b.style = *style;
    // A button without text answers to its owner's name, so named taps can reach it. If several
    // buttons share a name, the first one declared takes the tap.
    b.name = text.empty() ? owner.name() : text;
    if (auto it = std::find_if(openScreenTaps_.begin(), openScreenTaps_.end(),
                               [&](Vec2 p) { return rect.contains(p); });
        it != openScreenTaps_.end()) {
        // One tap works one button. Where two immediate buttons overlap, the one declared first
        // wins, and a second tap on the same spot stays open for the next button or for the
        // canvases.
        openScreenTaps_.erase(it);
        b.tapped = true;
        world_.input().consumePointer();
    } else if (auto n = std::find(openNamedTaps_.begin(), openNamedTaps_.end(), b.name); n != openNamedTaps_.end()) {
        // A named tap has no screen position, so the pointer is not consumed.
        openNamedTaps_.erase(n);
        b.tapped = true;
    }
    if (b.tapped) world_.trace().emit("tap", {{"button", b.name}});
    // Read before `b` is moved from.
    const bool tapped = b.tapped;
    immediate_.push_back(std::move(b));
    return tapped;
}

void UiSystem::runGuiPass() {
    // The clients are held as references because one onGUI may destroy or disable another; each is
    // checked again just before its turn.
    std::vector<Ref<GuiComponent>> clients;
    for (GuiComponent* g : world_.findObjectsOfType<GuiComponent>()) clients.emplace_back(g);
    for (auto& ref : clients) {
        GuiComponent* g = ref.get();
        if (!g || !g->isActiveAndEnabled()) continue;
        Gui gui(*this, *g);
        world_.guarded([&] { return "onGUI of " + g->name(); }, [&] { g->onGUI(gui); });
    }
}

namespace {

// Names the scene, which tells a scripted run's author where the tap landed (a scene without the
// game's buttons, say).
std::string missingButtonLine(const World& world, const std::string& name) {
    const std::string scene = world.sceneName(world.activeSceneIndex());
    std::string line = "UI: tap on \"" + name + "\": no active button has that name";
    if (scene.empty()) return line + " (no scene is loaded)";
    line += " in the scene \"";
    line += scene;
    line += '"';
    return line;
}

}  // namespace

void UiSystem::step() {
    Input& input = world_.input();
    immediate_.clear();
    openScreenTaps_ = input.screenTaps();
    openNamedTaps_ = input.buttonTaps();

    // 1. Immediate-mode buttons are over every canvas: they take taps first.
    runGuiPass();

    // 2. Scripted taps on named buttons.
    std::vector<Ref<Button>> toClick;
    if (!openNamedTaps_.empty()) {
        const std::vector<Button*> buttons = world_.findObjectsOfType<Button>();
        for (const std::string& name : openNamedTaps_) {
            auto it = std::find_if(buttons.begin(), buttons.end(),
                                   [&](Button* b) { return b->isActiveAndEnabled() && b->name() == name; });
            if (it == buttons.end())
                world_.log().error(missingButtonLine(world_, name));
            else
                toClick.emplace_back(*it);
        }
    }

    // 3. Screen taps go to the top-most blocking element; 4. a press that starts on the UI is its own.
    const bool pressStarted = input.getMouseButtonDown(0);
    if (!openScreenTaps_.empty() || pressStarted) {
        const std::vector<Target> targets = collectTargets();
        for (Vec2 p : openScreenTaps_) {
            const Target* t = topTarget(targets, p);
            if (!t) continue;
            input.consumePointer();
            if (t->button) toClick.push_back(t->button);
        }
        if (pressStarted) {
            const Vec2 p = input.pointerPosition();
            const bool onImmediate = std::any_of(immediate_.begin(), immediate_.end(),
                                                 [&](const ImmediateButton& b) { return b.rect.contains(p); });
            if (onImmediate || topTarget(targets, p)) input.consumePointer();
        }
    }
    openScreenTaps_.clear();
    openNamedTaps_.clear();

    // Actions run after the walk: they may show, hide or destroy UI freely.
    for (auto& ref : toClick)
        if (Button* b = ref.get()) b->click();
}

}  // namespace engine::ui
