// Prints what an independent reader finds of a deck's slides and shapes, one
// line each:
//   slide NUMBER ID
//   shape NUMBER SPID LEFT TOP WIDTH HEIGHT TEXT
// (positions in points, rounded to a tenth; text with line breaks as "|").
import java.awt.geom.Rectangle2D;
import java.io.FileInputStream;

import org.apache.poi.hslf.usermodel.HSLFShape;
import org.apache.poi.hslf.usermodel.HSLFSlide;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;
import org.apache.poi.hslf.usermodel.HSLFTextShape;

public class PptEditCheck {
  static String tenth(double v) { return String.valueOf(Math.round(v * 10) / 10.0); }

  public static void main(String[] args) throws Exception {
    try (FileInputStream in = new FileInputStream(args[0]); HSLFSlideShow show = new HSLFSlideShow(in)) {
      for (HSLFSlide slide : show.getSlides()) {
        int n = slide.getSlideNumber();
        System.out.println("slide " + n + " " + slide._getSheetNumber());
        for (HSLFShape shape : slide.getShapes()) {
          Rectangle2D r = shape.getAnchor();
          String text = shape instanceof HSLFTextShape ? ((HSLFTextShape) shape).getText() : "";
          if (text == null) text = "";
          System.out.println("shape " + n + " " + shape.getShapeId() + " " + tenth(r.getX()) + " " + tenth(r.getY())
              + " " + tenth(r.getWidth()) + " " + tenth(r.getHeight()) + " "
              + text.replace('\r', '|').replace('\n', '|').replace('\u000b', '|'));
        }
      }
    }
  }
}
