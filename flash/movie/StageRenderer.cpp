#include "flash/movie/StageRenderer.h"

#include "flash/render/FilterChain.h"

#include "flash/movie/Drawing.h"

#include "flash/movie/FieldText.h"
#include "flash/render/Blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qb::movie {

swf::Matrix ShowAllMatrix(const swf::Rect& frame, int width, int height) {
    const double fw = std::max(1, frame.Width()), fh = std::max(1, frame.Height());
    const double s = std::min(width / fw, height / fh);
    const double ox = (width - fw * s) / 2 - frame.XMin * s;
    const double oy = (height - fh * s) / 2 - frame.YMin * s;
    return {s, 0, 0, s, ox, oy};
}

render::Image RenderFrame(const std::shared_ptr<const MovieDef>& def, int frame, int width, int height,
                          render::Quality quality, std::shared_ptr<const FontHost> fonts) {
    Movie movie(def);
    for (int i = 0; i < frame; ++i) movie.Tick();
    render::Image image;
    image.Resize(width, height);
    StageRenderer(quality, std::move(fonts)).Render(movie, image);
    return image;
}

bool StageRenderer::OverBudget() const { return drawer_->Work() > kMaxWorkPerFrame; }

void StageRenderer::Render(const Movie& movie, render::Image& target, std::optional<swf::Rgba> background) {
    if (defHeld_ != movie.DefinitionPtr()) {
        // Another movie: what was kept for the last one goes with it.
        morphs_.clear();
        texts_.clear();
        textEdges_ = 0;
        textScales_.clear();
        if (drawer_) drawer_->ForgetGlyphs();
        defHeld_ = movie.DefinitionPtr();
    }
    def_ = &movie.Definition();
    movie_ = &movie;
    target_ = &target;
    if (!drawer_ || drawerQuality_ != quality_) {
        drawer_ = std::make_unique<render::ShapeDrawer>(quality_, [this](uint16_t id) { return def_->FindBitmapAt(id, movie_->DictionaryFrame()); });
        drawerQuality_ = quality_;
        drawer_->SetWorkLimit(kMaxWorkPerFrame);
    }
    drawer_->ResetWork();
    if (morphs_.size() > 512) morphs_.clear();
    if (texts_.size() > 64 || textEdges_ > kMaxTextEdgesKept) texts_.clear(), textEdges_ = 0;

    if (target.Width <= 0 || target.Height <= 0) return;
    const swf::Matrix stage = ShowAllMatrix(def_->File().FrameRect, target.Width, target.Height);
    const swf::Rgba bg = background.value_or(def_->Background());
    FillBackground(movie, stage, render::pixel::Premultiply(bg.R, bg.G, bg.B, 255));
    masksInUse_ = 0;
    layersInUse_ = 0;
    stage_ = stage;
    DrawObject(movie.Root(), stage * movie.Root().Matrix, movie.Root().Cx, nullptr, 0);
}

const swf::ShapeDef* StageRenderer::ShapeOf(const DisplayObject& obj) {
    if (!obj.Char) return nullptr;
    if (obj.Char->Kind == Character::Kind::Shape) return obj.Char->Shape.get();
    if (obj.Char->Kind == Character::Kind::Morph) {
        const auto key = std::make_pair(obj.Char->Morph.get(), obj.Ratio);
        auto it = morphs_.find(key);
        if (it == morphs_.end()) it = morphs_.emplace(key, obj.Char->Morph->At(obj.Ratio)).first;
        return &it->second;
    }
    if (const TextShape* text = TextOf(obj)) return &text->Outline;
    return nullptr;
}

const TextShape* StageRenderer::TextOf(const DisplayObject& obj) {
    if (!obj.Char) return nullptr;
    if (obj.Char->StaticGlyphs) return obj.Char->StaticGlyphs.get();
    auto keep = [this](std::pair<const void*, std::string> key, auto build) {
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            it = texts_.emplace(std::move(key), build()).first;
            textEdges_ += it->second.Outline.Edges.size();
        }
        return &it->second;
    };
    if (obj.Char->Kind == Character::Kind::Text)
        return keep({obj.Char->Text.get(), std::string()}, [&] { return BuildStaticText(*obj.Char->Text, &glyphs_); });
    if (const EditField* field = const_cast<DisplayObject&>(obj).AsField()) {
        const EditTextDef& def = field->Def();
        std::string shown = FieldText(*field, *movie_);
        // Scripts change a field's settings in place: the revision tells one
        // state of them from the next.
        std::string key = shown;
        key.push_back('\0');
        key += std::to_string(field->Revision());
        // A field being typed into shows where the next character goes.
        // and what is selected in it.
        std::optional<size_t> caret;
        std::pair<size_t, size_t> selection;
        if (movie_->Input().Focus().get() == field) {
            if (field->SelBegin < field->SelEnd) selection = {field->SelBegin, field->SelEnd};
            else if (!def.ReadOnly) caret = field->SelEnd;
            key += "|" + std::to_string(caret.value_or(SIZE_MAX)) + "|" + std::to_string(selection.first) + "-" +
                   std::to_string(selection.second);
        }
        return keep({&def, key}, [&] {
            EditTextDef plain = def;
            plain.Html = false;  // the field's text is plain already
            return BuildEditText(plain, shown, movie_->Version() >= 6, &glyphs_, caret, selection);
        });
    }
    return nullptr;
}

bool StageRenderer::Steady(const DisplayObject& obj, const swf::Matrix& m) {
    if (textScales_.size() > 20000) textScales_.clear();
    const std::array<double, 4> scale{m.A, m.B, m.C, m.D};
    auto [it, added] = textScales_.try_emplace(&obj, scale);
    const bool same = !added && it->second == scale;
    it->second = scale;
    return same;
}

namespace {
swf::ShapeDef RectShape(const swf::Rect& b, swf::Rgba color) {
    swf::ShapeDef rect;
    rect.Bounds = b;
    swf::FillStyle fill;
    fill.Color = color;
    rect.Fills.push_back(fill);
    const int32_t x[4] = {b.XMin, b.XMax, b.XMax, b.XMin}, y[4] = {b.YMin, b.YMin, b.YMax, b.YMax};
    for (int i = 0; i < 4; ++i) {
        swf::Edge e;
        e.X0 = x[i], e.Y0 = y[i], e.X1 = x[(i + 1) % 4], e.Y1 = y[(i + 1) % 4];
        e.FillRight = 1;
        rect.Edges.push_back(e);
    }
    return rect;
}
}  // namespace

void StageRenderer::FillBackground(const Movie& movie, const swf::Matrix& stage, uint32_t color) {
    render::Image& target = *target_;
    // A movie that opens with an opaque backdrop (a rectangle over its whole
    // stage, as most do) paints every pixel under it anyway: the background
    // goes only around it.
    render::PixelRect hidden{};
    const Clip& root = movie.Root();
    if (!root.Children().empty()) {
        const DisplayObject& first = *root.Children().begin()->second;
        if (first.ClipDepth == 0 && first.Visible && first.Char && first.Char->Kind == Character::Kind::Shape)
            hidden = drawer_
                         ->OpaqueRect(*first.Char->Shape, stage * root.Matrix * first.Matrix, root.Cx * first.Cx)
                         .Intersect({0, 0, target.Width, target.Height});
    }
    for (int y = 0; y < target.Height; ++y) {
        uint32_t* row = target.Row(y);
        if (y < hidden.Y0 || y >= hidden.Y1) {
            render::blend::Fill(row, color, target.Width);
            continue;
        }
        render::blend::Fill(row, color, hidden.X0);
        render::blend::Fill(row + hidden.X1, color, target.Width - hidden.X1);
    }
}

// A script's mask can sit anywhere on the stage: it is drawn where it is,
// and what it covers is cut to what the masked object's own masks let
// through. Null when masks run out (the object is then not drawn).
const render::Mask* StageRenderer::ScriptMaskLayer(const DisplayObject& maskObj, const render::Mask* within, int nesting) {
    render::Mask* layer = AcquireMask();
    if (!layer) return nullptr;
    const swf::Matrix at = stage_ * maskObj.ToStage();
    layer->Bounds = (within ? within->Bounds : render::PixelRect{0, 0, target_->Width, target_->Height})
                        .Intersect(MaskExtent(maskObj, at, nesting + 1));
    for (int y = layer->Bounds.Y0; y < layer->Bounds.Y1; ++y)
        std::memset(layer->Row(y) + layer->Bounds.X0, 0, static_cast<size_t>(layer->Bounds.X1 - layer->Bounds.X0));
    DrawIntoMask(maskObj, at, *layer, nesting + 1);
    if (within) Narrow(*layer, *within);
    return layer;
}

void StageRenderer::Narrow(render::Mask& layer, const render::Mask& within) {
    for (int y = layer.Bounds.Y0; y < layer.Bounds.Y1; ++y) {
        uint8_t* dst = layer.Row(y);
        const uint8_t* src = within.Row(y);
        for (int x = layer.Bounds.X0; x < layer.Bounds.X1; ++x) dst[x] = static_cast<uint8_t>((dst[x] * (src[x] + 1)) >> 8);
    }
}

render::Mask* StageRenderer::AcquireMask() {
    if (masksInUse_ == masks_.size()) {
        if (masks_.size() >= 64) return nullptr;  // deeper mask nesting draws nothing more
        masks_.push_back(std::make_unique<render::Mask>());
    }
    render::Mask* m = masks_[masksInUse_++].get();
    const size_t size = static_cast<size_t>(target_->Width) * static_cast<size_t>(target_->Height);
    if (m->Cover.size() != size) m->Cover.assign(size, 0);
    m->Width = target_->Width;
    return m;
}

void StageRenderer::DrawChildren(const Clip& clip, const swf::Matrix& m, const swf::ColorTransform& cx,
                                 const render::Mask* mask, int nesting) {
    struct Layer {
        int UpTo;
        render::Mask* Mask;
    };
    std::vector<Layer> layers;
    const size_t masksBefore = masksInUse_;
    for (const auto& [depth, child] : clip.Children()) {
        if (OverBudget()) break;
        while (!layers.empty() && depth > layers.back().UpTo) layers.pop_back();
        const render::Mask* current = layers.empty() ? mask : layers.back().Mask;
        if (child->ClipDepth > 0) {
            render::Mask* layer = AcquireMask();
            if (!layer) continue;
            // The mask starts empty over the area its parent lets through
            // and its own drawing may reach: nothing outside shows, so what
            // it hides there is never drawn.
            const swf::Matrix at = m * child->Matrix;
            layer->Bounds = (current ? current->Bounds : render::PixelRect{0, 0, target_->Width, target_->Height})
                                .Intersect(MaskExtent(*child, at, nesting + 1));
            for (int y = layer->Bounds.Y0; y < layer->Bounds.Y1; ++y)
                std::memset(layer->Row(y) + layer->Bounds.X0, 0, static_cast<size_t>(layer->Bounds.X1 - layer->Bounds.X0));
            DrawIntoMask(*child, at, *layer, nesting + 1);
            if (current) Narrow(*layer, *current);  // masks inside masks: only what both let through
            layers.push_back({child->ClipDepth, layer});
            continue;
        }
        if (!child->Visible || child->IsScriptMask()) continue;
        const size_t masksHere = masksInUse_;
        if (auto by = child->ScriptMask()) {
            current = ScriptMaskLayer(*by, current, nesting);
            if (!current) continue;
        }
        DrawObject(*child, m * child->Matrix, cx * child->Cx, current, nesting + 1);
        masksInUse_ = masksHere;
    }
    masksInUse_ = masksBefore;
}

void StageRenderer::DrawObject(const DisplayObject& obj, const swf::Matrix& m, const swf::ColorTransform& cx,
                               const render::Mask* mask, int nesting) {
    if (nesting > 64) return;
    if (obj.ScrollRect) {
        DrawScrolled(obj, m, cx, mask, nesting);
        return;
    }
    DrawUnscrolled(obj, m, cx, mask, nesting);
}

void StageRenderer::DrawUnscrolled(const DisplayObject& obj, const swf::Matrix& m, const swf::ColorTransform& cx,
                                   const render::Mask* mask, int nesting) {
    if (obj.Blend != render::BlendMode::Normal || !obj.Filters.empty()) {
        DrawLayered(obj, m, cx, mask, nesting);
        return;
    }
    DrawContent(obj, m, cx, mask, nesting);
}

void StageRenderer::DrawContent(const DisplayObject& obj, const swf::Matrix& m, const swf::ColorTransform& cx,
                                const render::Mask* mask, int nesting) {
    if (obj.OpaqueBackground) DrawOpaqueBackground(obj, m, cx, mask, nesting);
    // A text's shape is its outline: one look-up (a field's text is worked
    // out afresh each time) serves both.
    const TextShape* text = TextOf(obj);
    if (const swf::ShapeDef* shape = text ? &text->Outline : ShapeOf(obj)) {
        render::PixelRect all{0, 0, target_->Width, target_->Height};
        if (obj.Char->Kind == Character::Kind::EditText && !obj.Char->EditText->AutoSize && m.B == 0 && m.C == 0) {
            // A field shows its text through its own rectangle: a long line
            // ends at its side. (A turned field is not cut; one that grows
            // to fit its text never needs to be.)
            const swf::Rect& b = obj.Char->EditText->Bounds;
            double x0, y0, x1, y1;
            m.Apply(b.XMin, b.YMin, x0, y0);
            m.Apply(b.XMax, b.YMax, x1, y1);
            auto pixel = [](double v) { return static_cast<int>(std::clamp(std::floor(v + 0.5), -1e8, 1e8)); };
            // A pixel to spare all round keeps the border's soft edge.
            all = all.Intersect({pixel(std::min(x0, x1)) - 1, pixel(std::min(y0, y1)) - 1, pixel(std::max(x0, x1)) + 1,
                                 pixel(std::max(y0, y1)) + 1});
            if (all.Empty()) return;
        }
        if (text && !text->Glyphs.empty() && Steady(obj, m) && drawer_->GlyphsFit(text->Glyphs, m)) {
            if (!text->Backdrop.Edges.empty()) drawer_->Draw(text->Backdrop, m, cx, *target_, all, mask);
            drawer_->DrawGlyphs(text->Glyphs, text->Outline.Fills, m, cx, *target_, all, mask);
            return;
        }
        drawer_->Draw(*shape, m, cx, *target_, all, mask);
        return;
    }
    if (obj.Drawn && !obj.Drawn->Shape().Edges.empty()) {
        const render::PixelRect all{0, 0, target_->Width, target_->Height};
        drawer_->Draw(obj.Drawn->Shape(), m, cx, *target_, all, mask);
    }
    if (const Clip* clip = const_cast<DisplayObject&>(obj).AsClip()) DrawChildren(*clip, m, cx, mask, nesting);
}

// An object with a blend mode or filters is drawn alone into a layer the
// size of the target, then laid over what lies under it.
void StageRenderer::DrawLayered(const DisplayObject& obj, const swf::Matrix& m, const swf::ColorTransform& cx,
                                const render::Mask* mask, int nesting) {
    // Alpha and erase act on the layer they are drawn into: straight onto
    // the stage they have nothing to act on, and the object is not seen.
    const render::BlendMode mode = obj.Blend;
    if ((mode == render::BlendMode::Alpha || mode == render::BlendMode::Erase) && layerDepth_ == 0) return;
    const render::PixelRect all{0, 0, target_->Width, target_->Height};
    const render::PixelRect shown = MaskExtent(obj, m, nesting);
    if (shown.Empty()) return;
    // Filters reach past the object (and read the pixels around it).
    const render::FilterChain filters(obj.Filters, FilterScale());
    const render::PixelRect reach = filters.Grow(shown).Intersect(all);
    render::PixelRect drawn = reach;
    if (mask) drawn = drawn.Intersect(mask->Bounds);
    if (drawn.Empty()) return;
    render::Image* layer = AcquireLayer();
    if (!layer) return;
    const render::PixelRect work = filters.Empty() ? drawn : reach;
    for (int y = work.Y0; y < work.Y1; ++y)
        std::fill(layer->Row(y) + work.X0, layer->Row(y) + work.X1, 0u);
    render::Image* under = std::exchange(target_, layer);
    ++layerDepth_;
    DrawContent(obj, m, cx, nullptr, nesting);
    --layerDepth_;
    target_ = under;
    filters.Apply(*layer, work);
    for (int y = drawn.Y0; y < drawn.Y1; ++y)
        render::BlendRow(target_->Row(y) + drawn.X0, layer->Row(y) + drawn.X0, mask ? mask->Row(y) + drawn.X0 : nullptr,
                         drawn.X1 - drawn.X0, mode);
    --layersInUse_;
}

namespace {
void Include(swf::Rect& box, bool& any, const swf::Rect& r, const swf::Matrix& m) {
    if (r.XMax < r.XMin || r.YMax < r.YMin) return;
    const double xs[2] = {double(r.XMin), double(r.XMax)}, ys[2] = {double(r.YMin), double(r.YMax)};
    for (double x : xs)
        for (double y : ys) {
            double ox, oy;
            m.Apply(x, y, ox, oy);
            const auto tx = static_cast<int32_t>(std::clamp(std::floor(ox), -1e9, 1e9));
            const auto ty = static_cast<int32_t>(std::clamp(std::floor(oy), -1e9, 1e9));
            const auto ux = static_cast<int32_t>(std::clamp(std::ceil(ox), -1e9, 1e9));
            const auto uy = static_cast<int32_t>(std::clamp(std::ceil(oy), -1e9, 1e9));
            if (!any) box = {tx, ux, ty, uy};
            box.XMin = std::min(box.XMin, tx), box.XMax = std::max(box.XMax, ux);
            box.YMin = std::min(box.YMin, ty), box.YMax = std::max(box.YMax, uy);
            any = true;
        }
}
}  // namespace


// A scrolled object: its content moved so that the rectangle's corner is
// at its origin, and cut to the rectangle's size there.
void StageRenderer::DrawScrolled(const DisplayObject& obj, const swf::Matrix& m, const swf::ColorTransform& cx,
                                 const render::Mask* mask, int nesting) {
    const swf::Rect& r = *obj.ScrollRect;
    if (r.Width() <= 0 || r.Height() <= 0) return;
    const size_t masksHere = masksInUse_;
    render::Mask* clip = AcquireMask();
    if (!clip) return;
    const swf::ShapeDef window = RectShape({0, r.Width(), 0, r.Height()}, {0, 0, 0, 255});
    clip->Bounds = (mask ? mask->Bounds : render::PixelRect{0, 0, target_->Width, target_->Height})
                       .Intersect(render::ShapeDrawer::DeviceBounds(window, m));
    for (int y = clip->Bounds.Y0; y < clip->Bounds.Y1; ++y)
        std::memset(clip->Row(y) + clip->Bounds.X0, 0, static_cast<size_t>(clip->Bounds.X1 - clip->Bounds.X0));
    drawer_->DrawMask(window, m, *clip, clip->Bounds);
    if (mask) Narrow(*clip, *mask);
    swf::Matrix shift;
    shift.Tx = -r.XMin, shift.Ty = -r.YMin;
    DrawUnscrolled(obj, m * shift, cx, clip, nesting);
    masksInUse_ = masksHere;
}

// What an object shows, as a box in its own space (twips).
bool StageRenderer::LocalBox(const DisplayObject& obj, const swf::Matrix& m, swf::Rect& box, int nesting) {
    if (nesting > 64) return false;
    bool any = false;
    if (const swf::ShapeDef* shape = ShapeOf(obj)) Include(box, any, shape->Bounds, m);
    if (obj.Drawn && !obj.Drawn->Shape().Edges.empty()) Include(box, any, obj.Drawn->Shape().Bounds, m);
    if (const Clip* clip = const_cast<DisplayObject&>(obj).AsClip())
        for (const auto& [depth, child] : clip->Children()) {
            swf::Rect r;
            if (child->ClipDepth == 0 && LocalBox(*child, swf::Matrix{}, r, nesting + 1)) Include(box, any, r, m * child->Matrix);
        }
    return any;
}

void StageRenderer::DrawOpaqueBackground(const DisplayObject& obj, const swf::Matrix& m, const swf::ColorTransform& cx,
                                         const render::Mask* mask, int nesting) {
    swf::Rect b;
    if (!LocalBox(obj, swf::Matrix{}, b, nesting)) return;
    const swf::ShapeDef rect = RectShape(b, *obj.OpaqueBackground);
    drawer_->Draw(rect, m, cx, *target_, {0, 0, target_->Width, target_->Height}, mask);
}

// Filters size their effects in the movie's pixels, which the stage may
// show larger or smaller (the stage's matrix maps twips).
double StageRenderer::FilterScale() const { return std::hypot(stage_.A, stage_.B) * swf::kTwipsPerPixel; }

render::Image* StageRenderer::AcquireLayer() {
    if (layersInUse_ == layers_.size()) {
        if (layers_.size() >= 16) return nullptr;  // deeper nesting of layers draws nothing more
        layers_.push_back(std::make_unique<render::Image>());
    }
    render::Image* l = layers_[layersInUse_++].get();
    if (l->Width != target_->Width || l->Height != target_->Height) l->Resize(target_->Width, target_->Height);
    return l;
}

// The pixels a mask's drawing can cover: what DrawIntoMask would draw, each
// shape cut to its bounds as the drawer cuts it.
render::PixelRect StageRenderer::MaskExtent(const DisplayObject& obj, const swf::Matrix& m, int nesting) {
    if (nesting > 64) return {};
    if (const swf::ShapeDef* shape = ShapeOf(obj)) return render::ShapeDrawer::DeviceBounds(*shape, m);
    render::PixelRect all{};
    const auto grow = [&all](const render::PixelRect& r) {
        if (r.Empty()) return;
        all = all.Empty() ? r
                          : render::PixelRect{std::min(all.X0, r.X0), std::min(all.Y0, r.Y0), std::max(all.X1, r.X1),
                                              std::max(all.Y1, r.Y1)};
    };
    if (obj.Drawn && !obj.Drawn->Shape().Edges.empty()) grow(render::ShapeDrawer::DeviceBounds(obj.Drawn->Shape(), m));
    if (const Clip* clip = const_cast<DisplayObject&>(obj).AsClip())
        for (const auto& [depth, child] : clip->Children()) {
            if (child->ClipDepth != 0 || !child->Visible) continue;
            const render::PixelRect r = MaskExtent(*child, m * child->Matrix, nesting + 1);
            // A scrolled child draws in its window; as part of a mask it
            // draws where it is.
            if (const auto& window = child->ScrollRect)
                grow(render::ShapeDrawer::DeviceBounds(RectShape({0, window->Width(), 0, window->Height()}, {}),
                                                       m * child->Matrix));
            grow(child->Filters.empty() || r.Empty()
                     ? r
                     : render::FilterChain(child->Filters, FilterScale()).Grow(r));
        }
    return all;
}

void StageRenderer::DrawIntoMask(const DisplayObject& obj, const swf::Matrix& m, render::Mask& mask, int nesting) {
    if (nesting > 64 || OverBudget()) return;
    if (const swf::ShapeDef* shape = ShapeOf(obj)) {
        drawer_->DrawMask(*shape, m, mask, mask.Bounds);
        return;
    }
    if (obj.Drawn && !obj.Drawn->Shape().Edges.empty()) drawer_->DrawMask(obj.Drawn->Shape(), m, mask, mask.Bounds);
    if (const Clip* clip = const_cast<DisplayObject&>(obj).AsClip())
        for (const auto& [depth, child] : clip->Children())
            if (child->ClipDepth == 0 && child->Visible) DrawIntoMask(*child, m * child->Matrix, mask, nesting + 1);
}

}  // namespace qb::movie
