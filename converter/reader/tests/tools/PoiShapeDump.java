// Writes what Apache POI reads of every slide's shapes and texts from each
// .ppt file of a folder, as small text lines: the expected values of the
// reader's shape dump. Run once by hand:
//   javac -cp /usr/share/java/poi.jar:/usr/share/java/poi-scratchpad.jar -d /tmp PoiShapeDump.java
//   java -cp /tmp:/usr/share/java/poi.jar:/usr/share/java/poi-scratchpad.jar:/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar \
//        PoiShapeDump ../shared/corpus/ppt > converter/reader/tests/data/poi_shapes.txt
// Made with Debian's libapache-poi-java 4.0.1. Notes on what looked odd go
// to the error stream.
//
// The lines. For each file, sorted by name: "file NAME", then the lines of
// its ordinary slides, then "end ok", or "end error EXCEPTIONCLASS" when POI
// fails on the file (then no other line of that file is written). K is the
// slide's position in POI's slide list, from 1. PATH is the chain of shape
// ids (those of the EscherSpRecords) from the top-level shape down to the
// shape, joined by "/" ("1030/1032" is shape 1032 inside group 1030); the
// drawing's patriarch group is not a shape here, and neither is the
// background shape. A group's own records are those of the first shape
// container of its group container. Numbers are decimal unless said.
//
//   slide K shape PATH type T flags 0xHHHHHHHH
//       T: the shape type (instance of the EscherSpRecord); flags: its
//       32-bit flags word, 8 lower-case hex digits.
//   slide K shape PATH anchor L T R B
//       from the shape's client anchor record (0xF010): left, top, right,
//       bottom, each 16-bit signed in master units (the record stores top,
//       left, right, bottom).
//   slide K shape PATH child L T R B
//       from the child anchor record (0xF00F): left, top, right, bottom,
//       32-bit signed, in the group's coordinates.
//   slide K shape PATH group L T R B
//       groups only: the group's own coordinate rectangle from its
//       EscherSpgrRecord (0xF009), 32-bit signed.
//   Each of these three only when its record is there.
//   slide K shape PATH prop ID VALUE
//       one per property of the shape's first OPT record (0xF00B; never the
//       tertiary one, 0xF122), in stored order: ID the property number (the
//       14-bit id without the blip and complex flags), VALUE the 32-bit
//       value unsigned; for a complex property the length as the fixed part
//       stores it. Properties numbered 0x0380 (896) and above are left out
//       (in the corpus: shape names and descriptions, wrap distances,
//       regroup ids and the group-shape booleans 0x03BF such as "hidden"),
//       to keep the file small.
//   slide K shape PATH text TYPE ESCAPED
//       when the shape's client text box holds a TextHeaderAtom or an
//       OutlineTextRefAtom: TYPE the text type of the TextHeaderAtom,
//       ESCAPED the text as stored (paragraphs ended by carriage returns)
//       with backslashes doubled and characters below 0x20 as \xHH. For an
//       OutlineTextRefAtom, the text of the slide's outline texts it refers
//       to. Shapes POI does not make text shapes of (a picture with a text)
//       have their text box read by POI's text reader all the same.
//   slide K shape PATH charrun I COUNT FONT SIZE COLOR BIUS
//       one per character run of the StyleTextPropAtom that follows the
//       text's TextHeaderAtom (among the text box's records, or among the
//       outline texts for an outline text), I from 0: COUNT the characters
//       covered, FONT the font index, SIZE the size in points, COLOR the
//       32-bit colour as 8 lower-case hex digits, BIUS the 16-bit style flags
//       (bold 1, italic 2, underline 4, shadow 16, ...) with the bits whose
//       mask bit is clear removed. "-" for a field the run's mask does not
//       carry. The parse is POI's: it reads runs while they cover fewer
//       characters than the text has, and one more run when they cover
//       exactly that many; a run reaching past text length + 1 is cut to
//       end there. So an empty text has no runs here, although the file
//       stores one run of 1 character for it.
//   slide K shape PATH pararun I COUNT LEVEL ALIGN
//       one per paragraph run of the same atom: COUNT the characters
//       covered, LEVEL the indent level as stored, ALIGN the alignment
//       (mask bit 0x800) or "-".
//   slide K shape PATH ruler DEFTAB TABS L1T/L1B L2T/L2B ... L5T/L5B
//       when a TextRulerAtom belongs to the text (the first one among the
//       text's records from its TextHeaderAtom to the next; else the first
//       in the shape's own text box): DEFTAB the default tab (mask bit 0) or
//       "-"; TABS the tab stops as "position:type" joined by "," (type 0
//       left, 1 centre, 2 right, 3 decimal, "?" for another value) or "-";
//       then per level 1..5 LnT the text offset (mask bits 3..7) and LnB the
//       bullet offset (mask bits 8..12), "-" each when not given. All 16-bit
//       signed. POI reads a level count (mask bit 1) before the default tab
//       and calls the two offsets the other way round: its "text offsets"
//       are the bullet offsets here.
//   slide K shape PATH placeholder P
//       when the shape's client data holds an OEPlaceholderAtom: its
//       placeholder type byte, unsigned.
//   slide K shape PATH animation FLAGS ORDER
//       when the client data holds an AnimationInfo container with an
//       AnimationInfoAtom: its flags word (8 lower-case hex digits) and its
//       order (16-bit signed; POI reads the order and the slide count after
//       it as one 32-bit value, of which this is the low half).
//   slide K tag NAME VALUE
//   slide K shape PATH tag NAME VALUE
//       one per programmable string tag (ProgStringTag 0x1389 in a ProgTags
//       container 0x1388) among the slide record's children, or in the
//       shape's client data: NAME the text of its first CString, VALUE of its
//       second ("" when missing), escaped as the text. POI keeps the string
//       tag as an unparsed record; its children are read with POI's record
//       factory.
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

import org.apache.poi.ddf.EscherChildAnchorRecord;
import org.apache.poi.ddf.EscherClientAnchorRecord;
import org.apache.poi.ddf.EscherContainerRecord;
import org.apache.poi.ddf.EscherOptRecord;
import org.apache.poi.ddf.EscherProperty;
import org.apache.poi.ddf.EscherRecord;
import org.apache.poi.ddf.EscherSpRecord;
import org.apache.poi.ddf.EscherSpgrRecord;
import org.apache.poi.ddf.EscherTextboxRecord;
import org.apache.poi.hslf.model.textproperties.HSLFTabStop;
import org.apache.poi.hslf.model.textproperties.TextProp;
import org.apache.poi.hslf.model.textproperties.TextPropCollection;
import org.apache.poi.hslf.record.AnimationInfo;
import org.apache.poi.hslf.record.AnimationInfoAtom;
import org.apache.poi.hslf.record.CString;
import org.apache.poi.hslf.record.EscherTextboxWrapper;
import org.apache.poi.hslf.record.HSLFEscherClientDataRecord;
import org.apache.poi.hslf.record.OEPlaceholderAtom;
import org.apache.poi.hslf.record.Record;
import org.apache.poi.hslf.record.SlideListWithText;
import org.apache.poi.hslf.record.StyleTextPropAtom;
import org.apache.poi.hslf.record.TextBytesAtom;
import org.apache.poi.hslf.record.TextCharsAtom;
import org.apache.poi.hslf.record.TextHeaderAtom;
import org.apache.poi.hslf.record.TextRulerAtom;
import org.apache.poi.hslf.usermodel.HSLFGroupShape;
import org.apache.poi.hslf.usermodel.HSLFShape;
import org.apache.poi.hslf.usermodel.HSLFSheet;
import org.apache.poi.hslf.usermodel.HSLFSlide;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;
import org.apache.poi.hslf.usermodel.HSLFTextParagraph;
import org.apache.poi.hslf.usermodel.HSLFTextShape;
import org.apache.poi.sl.usermodel.TabStop;

public class PoiShapeDump {
  static final short SP = (short) 0xF00A, OPT = (short) 0xF00B, CLIENT_ANCHOR = (short) 0xF010,
      CHILD_ANCHOR = (short) 0xF00F, SPGR = (short) 0xF009, CLIENT_DATA = (short) 0xF011,
      CLIENT_TEXTBOX = (short) 0xF00D, SP_CONTAINER = (short) 0xF004;
  static final long OUTLINE_TEXT_REF = 0x0F9E, TEXT_HEADER = 0x0F9F, PROG_TAGS = 0x1388,
      PROG_STRING_TAG = 0x1389, PLACEHOLDER = 0x0BC3, ANIMATION_INFO = 0x1014;
  // Properties from this number on are left out, to keep the data file
  // small (see the header).
  static final int FIRST_LEFT_OUT_PROPERTY = 0x0380;

  final StringBuilder out = new StringBuilder();
  String fileName;
  int slideNo;

  // Control characters and the backslash as escapes, so that each value is one line.
  static String esc(String s) {
    if (s == null) return "";
    StringBuilder b = new StringBuilder();
    for (char c : s.toCharArray()) {
      if (c == '\\') b.append("\\\\");
      else if (c < 0x20) b.append(String.format("\\x%02X", (int) c));
      else b.append(c);
    }
    return b.toString();
  }

  static String hex8(int v) { return String.format("%08x", v); }

  void line(String path, String rest) {
    out.append("slide ").append(slideNo).append(path == null ? "" : " shape " + path).append(' ').append(rest)
        .append('\n');
  }

  void note(String what) { System.err.println(fileName + " slide " + slideNo + ": " + what); }

  // The shape container holding the shape's own records (for a group, the
  // first shape container inside its group container).
  static EscherContainerRecord ownContainer(HSLFShape s) {
    EscherContainerRecord c = s.getSpContainer();
    if (s instanceof HSLFGroupShape) {
      for (EscherRecord r : c.getChildRecords())
        if (r.getRecordId() == SP_CONTAINER) return (EscherContainerRecord) r;
    }
    return c;
  }

  void walk(List<HSLFShape> shapes, String prefix) throws Exception {
    for (HSLFShape s : shapes) {
      EscherContainerRecord own = ownContainer(s);
      EscherSpRecord sp = own.getChildById(SP);
      int id = sp == null ? 0 : sp.getShapeId();
      if (sp == null) note("a shape without a shape record");
      String path = prefix == null ? Integer.toString(id) : prefix + "/" + id;
      if (sp != null) line(path, "type " + sp.getInstance() + " flags 0x" + hex8(sp.getFlags()));
      anchors(own, path, s instanceof HSLFGroupShape);
      props(own, path);
      EscherRecord cd = own.getChildById(CLIENT_DATA);
      List<? extends Record> clientData =
          cd instanceof HSLFEscherClientDataRecord ? ((HSLFEscherClientDataRecord) cd).getHSLFChildRecords() : null;
      if (clientData != null) placeholderAndAnimation(clientData, path);
      text(s, own, path);
      if (clientData != null) tags(clientData, path);
      if (s instanceof HSLFGroupShape) walk(((HSLFGroupShape) s).getShapes(), path);
    }
  }

  void anchors(EscherContainerRecord own, String path, boolean group) {
    EscherClientAnchorRecord ca = own.getChildById(CLIENT_ANCHOR);
    if (ca != null) {
      line(path, "anchor " + ca.getCol1() + " " + ca.getFlag() + " " + ca.getDx1() + " " + ca.getRow1());
      if (ca.getRecordSize() != 16)
        note("shape " + path + ": client anchor of " + (ca.getRecordSize() - 8) + " bytes");
    }
    EscherChildAnchorRecord ch = own.getChildById(CHILD_ANCHOR);
    if (ch != null) line(path, "child " + ch.getDx1() + " " + ch.getDy1() + " " + ch.getDx2() + " " + ch.getDy2());
    EscherSpgrRecord g = own.getChildById(SPGR);
    if (g != null && group)
      line(path, "group " + g.getRectX1() + " " + g.getRectY1() + " " + g.getRectX2() + " " + g.getRectY2());
  }

  void props(EscherContainerRecord own, String path) {
    EscherOptRecord opt = own.getChildById(OPT);
    if (opt == null) return;
    byte[] simple = new byte[6];
    for (EscherProperty p : opt.getEscherProperties()) {
      // The fixed part as POI would write it back: the value, or for a
      // complex property the length the file gave.
      p.serializeSimplePart(simple, 0);
      long value = ((simple[2] & 0xFFL) | (simple[3] & 0xFFL) << 8 | (simple[4] & 0xFFL) << 16
                    | (simple[5] & 0xFFL) << 24);
      if (p.getPropertyNumber() < FIRST_LEFT_OUT_PROPERTY)
        line(path, "prop " + p.getPropertyNumber() + " " + value);
    }
  }

  void placeholderAndAnimation(List<? extends Record> clientData, String path) {
    for (Record r : clientData) {
      if (r.getRecordType() == PLACEHOLDER) {
        line(path, "placeholder " + (((OEPlaceholderAtom) r).getPlaceholderId() & 0xFF));
        break;
      }
    }
    for (Record r : clientData) {
      if (r.getRecordType() == ANIMATION_INFO) {
        AnimationInfoAtom a = ((AnimationInfo) r).getAnimationInfoAtom();
        if (a != null) line(path, "animation " + hex8(a.getMask()) + " " + (short) a.getOrderID());
        break;
      }
    }
  }

  void tags(List<? extends Record> records, String path) throws Exception {
    for (Record r : records) {
      if (r.getRecordType() != PROG_TAGS || r.getChildRecords() == null) continue;
      for (Record t : r.getChildRecords()) {
        if (t.getRecordType() != PROG_STRING_TAG) continue;
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        t.writeOut(bytes);
        byte[] b = bytes.toByteArray();
        List<CString> strings = new ArrayList<>();
        for (Record c : Record.findChildRecords(b, 8, b.length - 8))
          if (c instanceof CString) strings.add((CString) c);
        if (strings.size() != 2) note("tag with " + strings.size() + " strings");
        if (strings.size() >= 1 && (strings.get(0).getOptions() >> 4) != 0)
          note("tag name of instance " + (strings.get(0).getOptions() >> 4));
        String name = strings.size() > 0 ? strings.get(0).getText() : "";
        String value = strings.size() > 1 ? strings.get(1).getText() : "";
        line(path, "tag " + esc(name) + " " + esc(value));
      }
    }
  }

  // True when the client text box, as the file stores it, holds a text
  // header or an outline text reference among its records.
  static boolean hasText(EscherTextboxRecord tb) {
    byte[] d = tb.getData();
    for (int pos = 0; pos + 8 <= d.length;) {
      int type = (d[pos + 2] & 0xFF) | (d[pos + 3] & 0xFF) << 8;
      long len = (d[pos + 4] & 0xFFL) | (d[pos + 5] & 0xFFL) << 8 | (d[pos + 6] & 0xFFL) << 16
                 | (d[pos + 7] & 0xFFL) << 24;
      if (type == TEXT_HEADER || type == OUTLINE_TEXT_REF) return true;
      pos += 8 + (int) Math.min(len, d.length);
    }
    return false;
  }

  void text(HSLFShape s, EscherContainerRecord own, String path) {
    EscherTextboxRecord tb = own.getChildById(CLIENT_TEXTBOX);
    if (tb == null || !hasText(tb)) return;
    // POI makes text shapes of most shapes with a text; for the others
    // (pictures, for one) its text reader runs over the text box directly.
    EscherTextboxWrapper w =
        s instanceof HSLFTextShape ? textboxWrapper((HSLFTextShape) s) : new EscherTextboxWrapper(tb);
    if (w == null || w.getEscherRecord() != tb) note("shape " + path + ": POI reads another text box");
    List<HSLFTextParagraph> paras = s instanceof HSLFTextShape ? ((HSLFTextShape) s).getTextParagraphs()
                                                                : paragraphsOf(w, s.getSheet());
    if (paras == null || paras.isEmpty()) {
      note("shape " + path + ": POI finds no text");
      return;
    }
    Record[] recs = paras.get(0).getRecords();
    TextHeaderAtom header = null;
    StyleTextPropAtom style = null;
    TextRulerAtom ruler = null;
    int textLength = 0;
    for (Record r : recs) {
      if (r instanceof TextHeaderAtom) {
        if (header != null) break;
        header = (TextHeaderAtom) r;
      } else if (r instanceof TextCharsAtom) {
        textLength = ((TextCharsAtom) r).getText().length();
      } else if (r instanceof TextBytesAtom) {
        textLength = ((TextBytesAtom) r).getText().length();
      } else if (r instanceof StyleTextPropAtom && style == null) {
        style = (StyleTextPropAtom) r;
      } else if (r instanceof TextRulerAtom && ruler == null) {
        ruler = (TextRulerAtom) r;
      }
    }
    if (header == null
        || (header.getParentRecord() != w && !(header.getParentRecord() instanceof SlideListWithText))) {
      note("shape " + path + ": POI made up the text (no text record found)");
      return;
    }
    if (ruler == null && w != null)
      for (Record r : w.getChildRecords())
        if (r instanceof TextRulerAtom) {
          ruler = (TextRulerAtom) r;
          break;
        }
    line(path, "text " + header.getTextType() + " " + esc(HSLFTextParagraph.getRawText(paras)));
    if (style != null) {
      style.setParentTextSize(textLength);  // does nothing when POI parsed the runs already
      int i = 0;
      for (TextPropCollection c : style.getCharacterStyles())
        line(path, "charrun " + i++ + " " + c.getCharactersCovered() + " " + val(c, "font.index", false) + " "
                       + val(c, "font.size", false) + " " + val(c, "font.color", true) + " "
                       + val(c, "char_flags", false));
      i = 0;
      for (TextPropCollection c : style.getParagraphStyles())
        line(path, "pararun " + i++ + " " + c.getCharactersCovered() + " " + c.getIndentLevel() + " "
                       + val(c, "alignment", false));
    }
    if (ruler != null) ruler(ruler, path);
  }

  // The text box records POI reads the shape's text from (made from the
  // shape's client text box).
  static EscherTextboxWrapper textboxWrapper(HSLFTextShape s) {
    try {
      Method m = HSLFTextShape.class.getDeclaredMethod("getEscherTextboxWrapper");
      m.setAccessible(true);
      return (EscherTextboxWrapper) m.invoke(s);
    } catch (ReflectiveOperationException e) {
      throw new IllegalStateException(e);
    }
  }

  // POI's text reader over a text box (for shapes that are not text shapes).
  @SuppressWarnings("unchecked")
  static List<HSLFTextParagraph> paragraphsOf(EscherTextboxWrapper w, HSLFSheet sheet) {
    try {
      Method m = HSLFTextParagraph.class.getDeclaredMethod("findTextParagraphs", EscherTextboxWrapper.class,
                                                           HSLFSheet.class);
      m.setAccessible(true);
      return (List<HSLFTextParagraph>) m.invoke(null, w, sheet);
    } catch (ReflectiveOperationException e) {
      throw new IllegalStateException(e);
    }
  }

  static String val(TextPropCollection c, String name, boolean hex) {
    TextProp p = c.findByName(name);
    if (p == null) return "-";
    return hex ? hex8(p.getValue()) : Integer.toString(p.getValue());
  }

  void ruler(TextRulerAtom r, String path) {
    StringBuilder b = new StringBuilder("ruler ");
    b.append(hasDefaultTab(r) ? Integer.toString(r.getDefaultTabSize()) : "-");
    List<HSLFTabStop> tabs = r.getTabStops();
    b.append(' ');
    if (tabs.isEmpty()) b.append('-');
    for (int i = 0; i < tabs.size(); i++) {
      TabStop.TabStopType t = tabs.get(i).getType();
      b.append(i == 0 ? "" : ",").append(tabs.get(i).getPosition()).append(':');
      b.append(t == null ? "?" : Integer.toString(t.nativeId));
    }
    Integer[] text = r.getBulletOffsets(), bullet = r.getTextOffsets();  // POI's names are swapped
    for (int i = 0; i < 5; i++)
      b.append(' ').append(text[i] == null ? "-" : text[i].toString()).append('/')
          .append(bullet[i] == null ? "-" : bullet[i].toString());
    line(path, b.toString());
  }

  // Whether the ruler gives a default tab: POI answers 0 for a missing one,
  // but keeps null in its field.
  static boolean hasDefaultTab(TextRulerAtom r) {
    try {
      Field f = TextRulerAtom.class.getDeclaredField("defaultTabSize");
      f.setAccessible(true);
      return f.get(r) != null;
    } catch (ReflectiveOperationException e) {
      throw new IllegalStateException(e);
    }
  }

  void file(File f) throws Exception {
    try (FileInputStream in = new FileInputStream(f); HSLFSlideShow ss = new HSLFSlideShow(in)) {
      List<HSLFSlide> slides = ss.getSlides();
      for (int k = 0; k < slides.size(); k++) {
        HSLFSlide s = slides.get(k);
        slideNo = k + 1;
        tags(Arrays.asList(s.getSlideRecord().getChildRecords()), null);
        walk(s.getShapes(), null);
      }
    }
  }

  public static void main(String[] args) throws Exception {
    File[] files = new File(args[0]).listFiles((d, n) -> n.toLowerCase().endsWith(".ppt"));
    Arrays.sort(files);
    StringBuilder all = new StringBuilder();
    for (File f : files) {
      PoiShapeDump d = new PoiShapeDump();
      d.fileName = f.getName();
      all.append("file ").append(f.getName()).append('\n');
      try {
        d.file(f);
        all.append(d.out).append("end ok\n");
      } catch (Throwable t) {
        all.append("end error ").append(t.getClass().getSimpleName()).append('\n');
        System.err.println(f.getName() + ": " + t);
      }
    }
    PrintStream o = new PrintStream(new FileOutputStream(FileDescriptor.out), false, "UTF-8");
    o.print(all);
    o.flush();
  }
}
