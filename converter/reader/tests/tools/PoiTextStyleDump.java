// Writes the style Apache POI resolves for every text run of every slide of
// each .ppt file of a folder (the run's own values, else its paragraph's
// level in the master's styles): the expected values of the text style
// sweep. Run once by hand:
//   javac -cp /usr/share/java/poi.jar:/usr/share/java/poi-scratchpad.jar -d /tmp PoiTextStyleDump.java
//   java -cp /tmp:/usr/share/java/poi.jar:/usr/share/java/poi-scratchpad.jar:/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar \
//        PoiTextStyleDump ../shared/corpus/ppt > converter/shapes/tests/data/poi_text_styles.txt
// Made with Debian's libapache-poi-java 4.0.1.
//
// The lines. For each file, sorted by name: "file NAME", then the lines of
// its ordinary slides, then "end ok", or "end error EXCEPTIONCLASS" when POI
// fails on the file. K and PATH as in PoiShapeDump.java (slide position from
// 1; shape ids from the top-level shape down, joined by "/").
//
//   slide K shape PATH run START COUNT LEVEL BOLD ITALIC UNDERLINE SIZE SCRIPT COLOR LATIN|ASIAN|SYMBOL
//       one per text run of the shape's text, in text order: START the
//       run's first character in the text as stored (paragraphs ended by
//       carriage returns), COUNT its characters (the paragraph's carriage
//       return not counted), LEVEL the paragraph's indent level, BOLD,
//       ITALIC and UNDERLINE 0 or 1, SIZE in points ("-" when POI finds
//       none), SCRIPT the superscript (above 0) or subscript (below 0)
//       offset in percent, COLOR the colour as 6 lower-case hex digits of
//       red, green and blue ("-" when POI finds none), then the
//       face names POI gives the run for Latin, East Asian and symbol
//       characters ("-" for none), escaped as PoiShapeDump.java escapes
//       texts and joined by "|". Runs of no characters are left out.
import java.awt.Color;
import java.io.File;
import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.util.Arrays;
import java.util.List;

import org.apache.poi.common.usermodel.fonts.FontGroup;
import org.apache.poi.ddf.EscherContainerRecord;
import org.apache.poi.ddf.EscherRecord;
import org.apache.poi.ddf.EscherSpRecord;
import org.apache.poi.hslf.usermodel.HSLFGroupShape;
import org.apache.poi.hslf.usermodel.HSLFShape;
import org.apache.poi.hslf.usermodel.HSLFSlide;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;
import org.apache.poi.hslf.usermodel.HSLFTextParagraph;
import org.apache.poi.hslf.usermodel.HSLFTextRun;
import org.apache.poi.hslf.usermodel.HSLFTextShape;
import org.apache.poi.sl.draw.DrawPaint;
import org.apache.poi.sl.usermodel.PaintStyle;

public class PoiTextStyleDump {
  static final short SP = (short) 0xF00A, SP_CONTAINER = (short) 0xF004;

  final StringBuilder out = new StringBuilder();
  int slideNo;

  static String esc(String s) {
    if (s == null) return "-";
    StringBuilder b = new StringBuilder();
    for (char c : s.toCharArray()) {
      if (c == '\\') b.append("\\\\");
      else if (c < 0x20) b.append(String.format("\\x%02X", (int) c));
      else if (c == '|') b.append("\\x7C");
      else if (c == ' ') b.append("\\x20");
      else b.append(c);
    }
    return b.toString();
  }

  static EscherContainerRecord ownContainer(HSLFShape s) {
    EscherContainerRecord c = s.getSpContainer();
    if (s instanceof HSLFGroupShape) {
      for (EscherRecord r : c.getChildRecords())
        if (r.getRecordId() == SP_CONTAINER) return (EscherContainerRecord) r;
    }
    return c;
  }

  void walk(List<HSLFShape> shapes, String prefix) {
    for (HSLFShape s : shapes) {
      EscherSpRecord sp = ownContainer(s).getChildById(SP);
      int id = sp == null ? 0 : sp.getShapeId();
      String path = prefix == null ? Integer.toString(id) : prefix + "/" + id;
      if (s instanceof HSLFTextShape) runs((HSLFTextShape) s, path);
      if (s instanceof HSLFGroupShape) walk(((HSLFGroupShape) s).getShapes(), path);
    }
  }

  static String face(HSLFTextRun r, FontGroup g) {
    try {
      return esc(r.getFontFamily(g));
    } catch (RuntimeException e) {
      return "-";
    }
  }

  static String color(HSLFTextRun r) {
    try {
      PaintStyle.SolidPaint p = r.getFontColor();
      Color c = p == null ? null : DrawPaint.applyColorTransform(p.getSolidColor());
      return c == null ? "-" : String.format("%06x", c.getRGB() & 0xFFFFFF);
    } catch (RuntimeException e) {
      return "-";
    }
  }

  void runs(HSLFTextShape s, String path) {
    List<HSLFTextParagraph> paras = s.getTextParagraphs();
    if (paras == null) return;
    int pos = 0;
    for (HSLFTextParagraph p : paras) {
      String last = "";
      for (HSLFTextRun r : p.getTextRuns()) {
        String text = r.getRawText();
        int n = text == null ? 0 : text.length();
        last = n > 0 ? text : last;
        if (n == 0) continue;
        int count = text.endsWith("\r") ? n - 1 : n;
        if (count > 0) {
          Double size = r.getFontSize();
          out.append("slide ").append(slideNo).append(" shape ").append(path).append(" run ").append(pos)
              .append(' ').append(count).append(' ').append(p.getIndentLevel()).append(' ')
              .append(r.isBold() ? 1 : 0).append(' ').append(r.isItalic() ? 1 : 0).append(' ')
              .append(r.isUnderlined() ? 1 : 0).append(' ')
              .append(size == null ? "-" : size % 1 == 0 ? Long.toString(size.longValue()) : size.toString())
              .append(' ').append(r.getSuperscript()).append(' ').append(color(r)).append(' ').append(face(r, FontGroup.LATIN)).append('|').append(face(r, FontGroup.EAST_ASIAN))
              .append('|').append(face(r, FontGroup.SYMBOL)).append('\n');
        }
        pos += n;
      }
      // The paragraph's carriage return, where its last run does not hold it.
      if (!last.endsWith("\r")) pos += 1;
    }
  }

  void file(File f) throws Exception {
    try (FileInputStream in = new FileInputStream(f); HSLFSlideShow ss = new HSLFSlideShow(in)) {
      List<HSLFSlide> slides = ss.getSlides();
      for (int k = 0; k < slides.size(); k++) {
        slideNo = k + 1;
        walk(slides.get(k).getShapes(), null);
      }
    }
  }

  public static void main(String[] args) throws Exception {
    File[] files = new File(args[0]).listFiles((d, n) -> n.toLowerCase().endsWith(".ppt"));
    Arrays.sort(files);
    StringBuilder all = new StringBuilder();
    for (File f : files) {
      PoiTextStyleDump d = new PoiTextStyleDump();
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
