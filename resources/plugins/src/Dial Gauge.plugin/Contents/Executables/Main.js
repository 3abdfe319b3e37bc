this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Dial Gauge";
    case 'shortDisplayText': return "A round gauge whose needle shows a number.";
    case 'defaultNameForNewInstance': return "dialGauge";
  }
};

this.defaultContentSizeInPhysicalPoints = [120, 120];
this.hasFixedContentAspectRatio = true;

this.value = 0.5;
this.targetScreen = '';
this.dataSlot = '';

this.persist = function() {
  return { value: this.value, targetScreen: this.targetScreen, dataSlot: this.dataSlot };
};

this.unpersist = function(data) {
  if (data.value !== undefined) this.value = data.value;
  if (data.targetScreen !== undefined) this.targetScreen = data.targetScreen;
  if (data.dataSlot !== undefined) this.dataSlot = data.dataSlot;
};

this.inspectorUIDefinition = [
  { type: 'label', text: 'Value (0 to 1)' },
  { type: 'numberinput', id: 'value', actionBinding: 'this.onValueChange', min: 0, max: 1, decimals: 2 },
  { type: 'screen-picker', id: 'targetScreen', actionBinding: 'this.onScreenChange' },
  { type: 'dataslot-picker', id: 'dataSlot', actionBinding: 'this.onDataSlotChange' }
];

// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('value').value = this.value;
  ui.getControl('targetScreen').screenName = this.targetScreen;
  ui.getControl('dataSlot').dataSlotName = this.dataSlot;
};

this.onValueChange = function(name) { this.value = this.getUI().getControl(name).value; };
this.onScreenChange = function(name) { this.targetScreen = this.getUI().getControl(name).screenName || ''; };
this.onDataSlotChange = function(name) { this.dataSlot = this.getUI().getControl(name).dataSlotName || ''; };

this.publishedInteractActions = function() {
  return [ { id: 'setValue', displayName: 'Set value', takesArgument: true, argumentLabel: 'Value' } ];
};

this.drawGauge = function(ctx, w, h, value) {
  var r = Math.min(w, h) / 2 - 4;
  ctx.strokeStyle = '#444444';
  ctx.lineWidth = 4;
  ctx.beginPath();
  ctx.arc(w / 2, h / 2, r, Math.PI * 0.75, Math.PI * 2.25, false);
  ctx.stroke();
  var angle = Math.PI * (0.75 + 1.5 * Math.max(0, Math.min(1, value)));
  ctx.strokeStyle = '#d02020';
  ctx.beginPath();
  ctx.moveTo(w / 2, h / 2);
  ctx.lineTo(w / 2 + Math.cos(angle) * r * 0.85, h / 2 + Math.sin(angle) * r * 0.85);
  ctx.stroke();
};

this.renderEditingCanvasPreview = function(canvas, editingCanvas) {
  this.drawGauge(canvas.getContext('2d'), canvas.width, canvas.height, this.value);
};

this.renderIcon = function(canvas) {
  this.drawGauge(canvas.getContext('2d'), canvas.width, canvas.height, 0.66);
};

this.getIOSLinkedDataSlotsByPropertyName = function() {
  return this.dataSlot ? { value: this.dataSlot } : {};
};

this.getAndroidLinkedDataSlotsBySetterMethodName = function() {
  return this.dataSlot ? { setValue: this.dataSlot } : {};
};

this.exportAsIOSClass = function(className, exporter) {
  var h = '#import <UIKit/UIKit.h>\n\n@interface ' + className + ' : UIView\n@property (nonatomic) double value;\n@end\n';
  var m = '#import "' + className + '.h"\n\n@implementation ' + className + '\n\n' +
          '- (void)setValue:(double)value\n{\n    _value = value;\n    [self setNeedsDisplay];\n}\n\n' +
          '- (void)drawRect:(CGRect)rect\n{\n' +
          '    CGFloat r = MIN(rect.size.width, rect.size.height) / 2 - 4;\n' +
          '    CGPoint c = CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));\n' +
          '    UIBezierPath *dial = [UIBezierPath bezierPathWithArcCenter:c radius:r startAngle:M_PI * 0.75 endAngle:M_PI * 2.25 clockwise:YES];\n' +
          '    dial.lineWidth = 4;\n    [dial stroke];\n' +
          '    CGFloat a = M_PI * (0.75 + 1.5 * MAX(0, MIN(1, self.value)));\n' +
          '    UIBezierPath *needle = [UIBezierPath bezierPath];\n' +
          '    [needle moveToPoint:c];\n' +
          '    [needle addLineToPoint:CGPointMake(c.x + cos(a) * r * 0.85, c.y + sin(a) * r * 0.85)];\n' +
          '    needle.lineWidth = 4;\n    [[UIColor redColor] setStroke];\n    [needle stroke];\n}\n\n@end\n';
  exporter.writeSourceCode(className + '.h', h);
  exporter.writeSourceCode(className + '.m', m);
};

this.writeIOSInitCode = function(exporter, viewVar) {
  return viewVar + '.value = ' + this.value + ';\n';
};

this.exportAsAndroidClass = function(className, exporter) {
  var java = 'package ' + exporter.getPackageName() + ';\n\n' +
         'import android.content.Context;\nimport android.graphics.Canvas;\nimport android.graphics.Color;\n' +
         'import android.graphics.Paint;\nimport android.graphics.RectF;\nimport android.view.View;\n\n' +
         'public class ' + className + ' extends View {\n' +
         '    private double value;\n' +
         '    private final Paint paint = new Paint(Paint.ANTI_ALIAS_FLAG);\n\n' +
         '    public ' + className + '(Context context) {\n        super(context);\n' +
         '        paint.setStyle(Paint.Style.STROKE);\n        paint.setStrokeWidth(4);\n    }\n\n' +
         '    public void setValue(double value) {\n        this.value = value;\n        invalidate();\n    }\n\n' +
         '    @Override\n    protected void onDraw(Canvas canvas) {\n' +
         '        float w = getWidth(), h = getHeight();\n' +
         '        float r = Math.min(w, h) / 2 - 4;\n' +
         '        paint.setColor(Color.DKGRAY);\n' +
         '        canvas.drawArc(new RectF(w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r), 135, 270, false, paint);\n' +
         '        double a = Math.PI * (0.75 + 1.5 * Math.max(0, Math.min(1, value)));\n' +
         '        paint.setColor(Color.RED);\n' +
         '        canvas.drawLine(w / 2, h / 2, (float) (w / 2 + Math.cos(a) * r * 0.85), (float) (h / 2 + Math.sin(a) * r * 0.85), paint);\n' +
         '    }\n}\n';
  exporter.writeSourceCode(className + '.java', java);
};

this.writeAndroidInitCode = function(exporter, viewVar) {
  return viewVar + '.setValue(' + this.value + ');\n';
};
