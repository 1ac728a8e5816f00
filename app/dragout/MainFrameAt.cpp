/*
 * Marks main frames with a window property and finds that mark again under a screen point.
 * markAsMainFrame() writes the property on the X server, where other processes can read it;
 * isMainFrameAt() walks the root's children from the top, picks the first managed window that
 * contains the point and lets carriesMark() search it. Both get the connection from Qt and must
 * use the same atom and class name.
 */
#include "app/dragout/MainFrameAt.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace qv {
namespace {

constexpr char kClassProperty[] = "_VARNEK_WINDOW_CLASS";
constexpr std::uint32_t kMaxClassChars = 64;
// A window manager puts the program's window into a frame of its own: look that deep for the mark.
constexpr int kFrameDepth = 2;

// xcb replies are allocated with malloc and belong to the caller, so they are released with free()
// and not delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* x11() {
  auto* app = qGuiApp;
  if (app == nullptr) return nullptr;
  auto* x = app->nativeInterface<QNativeInterface::QX11Application>();
  return x != nullptr ? x->connection() : nullptr;
}

// The 0 asks the server to create the atom if it does not exist yet. A name has the same atom for
// every client of the server, so processes agree on it without sharing anything else.
xcb_atom_t classAtom(xcb_connection_t* c) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(kClassProperty)), kClassProperty),
      nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Tests the window itself, then its children down to `depth` levels: with 2, the window, its
// children and its grandchildren. A window that vanished meanwhile gives a null reply and counts
// as unmarked.
bool carriesMark(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom, int depth) {
  // The length is given in 32-bit units: 64 / 4 = 16 units read up to 64 bytes, enough for the 16
  // characters of the class name.
  Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, atom, XCB_ATOM_STRING, 0, kMaxClassChars / 4), nullptr));
  if (property && property->format == 8) {
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(property.get()));
    const std::string_view value(static_cast<const char*>(xcb_get_property_value(property.get())), length);
    if (value == kMainFrameClass) return true;
  }
  if (depth == 0) return false;
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  for (int i = 0; i < count; ++i)
    if (carriesMark(c, children[i], atom, depth - 1)) return true;
  return false;
}

}  // namespace

void markAsMainFrame(QWidget& window) {
  xcb_connection_t* c = x11();
  if (c == nullptr) return;
  const xcb_atom_t atom = classAtom(c);
  if (atom == XCB_ATOM_NONE) return;
  // winId() creates the native window if there is none yet, so there is something to put the
  // property on.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom,
                      XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(std::strlen(kMainFrameClass)),
                      kMainFrameClass);
  // xcb buffers requests; without the flush the mark could stay unsent and other processes would
  // not see it.
  xcb_flush(c);
}

bool isMainFrameAt(QPoint screen) {
  xcb_connection_t* c = x11();
  if (c == nullptr) return false;
  const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t atom = classAtom(c);
  if (root == nullptr || atom == XCB_ATOM_NONE) return false;
  // The X server counts device pixels.
  const QScreen* qscreen = QGuiApplication::screenAt(screen);
  const qreal ratio = qscreen != nullptr ? qscreen->devicePixelRatio() : 1.0;
  const int x = static_cast<int>(screen.x() * ratio);
  const int y = static_cast<int>(screen.y() * ratio);
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root->root), nullptr));
  if (!tree) return false;
  // The array lies inside the reply, so `tree` must live until the loop ends.
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  // Children come bottom first; drag images and tips float over everything without a manager and are
  // looked through.
  for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect ||
        attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
      continue;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
    if (!geometry || x < geometry->x || y < geometry->y || x >= geometry->x + geometry->width ||
        y >= geometry->y + geometry->height)
      continue;
    // The first hit decides, marked or not: a main frame covered at this point by another
    // program's window does not count.
    return carriesMark(c, children[i], atom, kFrameDepth);
  }
  return false;
}

}  // namespace qv
