// The roles of an accessibility tree, in the order of their identifiers' list: the
// toolkit publishes them and the GUI-free readers of its trees (scripted workflows) name
// them, so both take the one list from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorl::core::access {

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

// The role's identifier ("Button", "CheckBox"); "Unknown" for a value outside the list.
std::string_view role_name(Role role);

}  // namespace zorl::core::access
