// Prints what an independent reader finds in a .ppt file: the string tags of
// the presentation, of each slide and of each shape, and the document
// properties. One line each:
//   doc NAME=VALUE | slide NUMBER NAME=VALUE | shape NUMBER SPID NAME=VALUE
//   prop NAME=VALUE | custom NAME=VALUE
// POI finds the records; the tags inside them are read from their bytes.
import java.io.ByteArrayOutputStream;
import java.io.FileInputStream;
import java.nio.charset.StandardCharsets;

import org.apache.poi.ddf.EscherRecord;
import org.apache.poi.hpsf.CustomProperties;
import org.apache.poi.hpsf.DocumentSummaryInformation;
import org.apache.poi.hpsf.SummaryInformation;
import org.apache.poi.hslf.record.Record;
import org.apache.poi.hslf.usermodel.HSLFShape;
import org.apache.poi.hslf.usermodel.HSLFSlide;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;

public class PptTagCheck {
  static int u16(byte[] b, int at) { return (b[at] & 0xFF) | (b[at + 1] & 0xFF) << 8; }
  static int u32(byte[] b, int at) { return u16(b, at) | u16(b, at + 2) << 16; }

  // Calls back for each child record (type, body start, body end) of the
  // container whose body is [from, to).
  interface Visit { void child(int type, int instance, int from, int to); }
  static void children(byte[] b, int from, int to, Visit v) {
    while (from + 8 <= to) {
      int len = u32(b, from + 4);
      if (len < 0 || from + 8 + len > to) return;
      v.child(u16(b, from + 2), u16(b, from) >> 4, from + 8, from + 8 + len);
      from += 8 + len;
    }
  }

  // The string tags of a tags container's body.
  static void tags(byte[] b, int from, int to, String prefix) {
    children(b, from, to, (type, inst, f, t) -> {
      if (type != 5001) return;
      String[] nv = {null, ""};
      children(b, f, t, (ct, ci, cf, cto) -> {
        if (ct == 4026 && ci <= 1) nv[ci] = new String(b, cf, cto - cf, StandardCharsets.UTF_16LE);
      });
      if (nv[0] != null) System.out.println(prefix + nv[0] + "=" + nv[1]);
    });
  }

  // Tags in a container's body (directly, or one level down in a record of
  // the given type when via is not 0).
  static void tagsIn(byte[] b, int via, String prefix) {
    if (b.length < 8) return;
    children(b, 8, b.length, (type, inst, f, t) -> {
      if (via == 0 && type == 5000) tags(b, f, t, prefix);
      if (via != 0 && type == via)
        children(b, f, t, (t2, i2, f2, to2) -> {
          if (t2 == 5000) tags(b, f2, to2, prefix);
        });
    });
  }

  static byte[] bytes(Record r) throws Exception {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    r.writeOut(out);
    return out.toByteArray();
  }

  public static void main(String[] args) throws Exception {
    try (HSLFSlideShow show = new HSLFSlideShow(new FileInputStream(args[0]))) {
      tagsIn(bytes(show.getDocumentRecord()), 2000, "doc ");
      for (HSLFSlide s : show.getSlides()) {
        tagsIn(bytes(s.getSlideRecord()), 0, "slide " + s.getSlideNumber() + " ");
        for (HSLFShape sh : s.getShapes())
          for (EscherRecord e : sh.getSpContainer().getChildRecords())
            if (e.getRecordId() == (short) 0xF011)
              tagsIn(e.serialize(), 0, "shape " + s.getSlideNumber() + " " + sh.getShapeId() + " ");
      }
      SummaryInformation si = show.getSlideShowImpl().getSummaryInformation();
      if (si != null) {
        System.out.println("prop Title=" + si.getTitle());
        System.out.println("prop Author=" + si.getAuthor());
      }
      DocumentSummaryInformation dsi = show.getSlideShowImpl().getDocumentSummaryInformation();
      if (dsi != null) {
        System.out.println("prop Company=" + dsi.getCompany());
        CustomProperties cp = dsi.getCustomProperties();
        if (cp != null)
          for (String name : cp.nameSet()) System.out.println("custom " + name + "=" + cp.get(name));
      }
    }
  }
}
