/*
 * Registers the published menu properties and keeps the tree of MenuItems linked both ways. Add
 * moves a child out of any old parent, and destruction unlinks an item from its parent and its
 * children. Setters that change something call Changed, which walks up to the nearest item that
 * has OnChange.
 */
#include "ui/Menus.h"

#include <algorithm>

namespace qb::ui {

QB_CLASS_INFO(MenuItem, Component) {
    Published<MenuItem>(info)
        .String("Caption", &MenuItem::Caption, &MenuItem::SetCaption)
        .Boolean("Enabled", &MenuItem::Enabled, &MenuItem::SetEnabled)
        .Boolean("Checked", &MenuItem::Checked, &MenuItem::SetChecked);
}
QB_CLASS_INFO(Menu, Component) {}
QB_CLASS_INFO(MainMenu, Menu) {}
QB_CLASS_INFO(PopupMenu, Menu) {}

MenuItem::~MenuItem() {
    if (parent_) std::erase(parent_->items_, this);
    for (auto* c : items_) c->parent_ = nullptr;
}

void MenuItem::Changed() {
    // Only the nearest item with OnChange, this one included, is told, and only once.
    for (MenuItem* m = this; m; m = m->parent_)
        if (m->OnChange) {
            m->OnChange();
            return;
        }
}

void MenuItem::SetCaption(const std::string& c) {
    if (c == caption_) return;
    caption_ = c;
    Changed();
}

void MenuItem::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Changed();
}

void MenuItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Changed();
}

void MenuItem::SetCaptionCodePage(unsigned cp) {
    if (cp == captionCodePage_) return;
    captionCodePage_ = cp;
    Changed();
}

void MenuItem::Add(MenuItem& child) {
    if (child.parent_) std::erase(child.parent_->items_, &child);
    child.parent_ = this;
    items_.push_back(&child);
    Changed();
}

void PopupMenu::Popup(int x, int y) {
    ++popups_;
    // popups_ counts every call, even when nothing is chosen; Click runs after TrackPopup has
    // returned.
    if (MenuItem* chosen = TrackPopup(*this, x, y)) chosen->Click();
}

}  // namespace qb::ui
