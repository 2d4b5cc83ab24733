// The accessibility tree: every widget publishes a node (id = widget id) with a role,
// texts, state, bounds and children; nodes nest by region, areas add a layer node under
// the window's root. At the end of a frame the tree becomes the context's last tree and
// goes to the output hooks with the frame's output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/gui/geometry.hpp"
#include "zorl/gui/id.hpp"

namespace zorl::gui {

// The roles of the accessibility tree, in the order of their identifiers' list.
enum class Role : std::uint8_t {
  Unknown, TextRun, Cell, Label, Image, Link, Row, ListItem, ListMarker, TreeItem, ListBoxOption, MenuItem,
  MenuListOption, Paragraph, GenericContainer, CheckBox, RadioButton, TextInput, Button, DefaultButton, Pane,
  RowHeader, ColumnHeader, RowGroup, List, Table, LayoutTableCell, LayoutTableRow, LayoutTable, Switch, Menu,
  MultilineTextInput, SearchInput, DateInput, DateTimeInput, WeekInput, MonthInput, TimeInput, EmailInput,
  NumberInput, PasswordInput, PhoneNumberInput, UrlInput, Abbr, Alert, AlertDialog, Application, Article,
  Audio, Banner, Blockquote, Canvas, Caption, Caret, Code, ColorWell, ComboBox, EditableComboBox,
  Complementary, Comment, ContentDeletion, ContentInsertion, ContentInfo, Definition, DescriptionList,
  Details, Dialog, DisclosureTriangle, Document, EmbeddedObject, Emphasis, Feed, FigureCaption, Figure,
  Footer, Form, Grid, GridCell, Group, Header, Heading, Iframe, IframePresentational, ImeCandidate, Keyboard,
  Legend, LineBreak, ListBox, Log, Main, Mark, Marquee, Math, MenuBar, MenuItemCheckBox, MenuItemRadio,
  MenuListPopup, Meter, Navigation, Note, PluginObject, ProgressIndicator, RadioGroup, Region, RootWebArea,
  Ruby, RubyAnnotation, ScrollBar, ScrollView, Search, Section, SectionFooter, SectionHeader, Slider,
  SpinButton, Splitter, Status, Strong, Suggestion, SvgRoot, Tab, TabList, TabPanel, Term, Time, Timer,
  TitleBar, Toolbar, Tooltip, Tree, TreeGrid, Video, WebView, Window, PdfActionableHighlight, PdfRoot,
  GraphicsDocument, GraphicsObject, GraphicsSymbol, DocAbstract, DocAcknowledgements, DocAfterword,
  DocAppendix, DocBackLink, DocBiblioEntry, DocBibliography, DocBiblioRef, DocChapter, DocColophon,
  DocConclusion, DocCover, DocCredit, DocCredits, DocDedication, DocEndnote, DocEndnotes, DocEpigraph,
  DocEpilogue, DocErrata, DocExample, DocFootnote, DocForeword, DocGlossary, DocGlossRef, DocIndex,
  DocIntroduction, DocNoteRef, DocNotice, DocPageBreak, DocPageFooter, DocPageHeader, DocPageList, DocPart,
  DocPreface, DocPrologue, DocPullquote, DocQna, DocSubtitle, DocTip, DocToc, ListGrid, Terminal,
};
inline constexpr std::size_t role_count = 182;

// The role's identifier ("Button", "CheckBox").
std::string_view role_name(Role role);

enum class Toggled : std::uint8_t { Off, On, Mixed };
enum class Orientation : std::uint8_t { Horizontal, Vertical };
enum class Live : std::uint8_t { Off, Polite, Assertive };

struct AccessNode {
  WidgetId id;
  Role role = Role::Unknown;
  std::string label;
  std::string description;
  std::string value;
  std::optional<double> numeric_value;
  std::optional<Toggled> toggled;
  std::optional<bool> selected;
  std::optional<bool> expanded;
  std::optional<Orientation> orientation;
  Live live = Live::Off;
  std::optional<Rect> bounds;
  bool disabled = false;
  bool focusable = false;
  bool clickable = false;
  std::vector<WidgetId> children;
  friend bool operator==(const AccessNode&, const AccessNode&) = default;
};

struct AccessTree {
  std::vector<AccessNode> nodes;  // in the order they were published, the root first
  WidgetId root;
  std::optional<WidgetId> focus;
  const AccessNode* find(WidgetId id) const;
};

// The last frame's record of what the pointer did.
struct InteractionRecord {
  std::vector<WidgetId> hovered;
  std::vector<WidgetId> contains_pointer;
  std::optional<WidgetId> clicked;
};

}  // namespace zorl::gui
