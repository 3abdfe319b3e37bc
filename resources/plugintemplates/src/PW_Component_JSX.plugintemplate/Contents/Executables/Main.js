this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "{{DISPLAYNAME}}";
    case 'shortDisplayText': return "{{SHORTDISPLAYTEXT}}";
    case 'defaultNameForNewInstance': return "{{DEFAULTNAMEFORNEWINSTANCE}}";
  }
};

this.defaultContentSizeInPhysicalPoints = [160, 44];

this.label = 'Button';

this.persist = function() { return { label: this.label }; };
this.unpersist = function(data) { if (data.label !== undefined) this.label = data.label; };

this.inspectorUIDefinition = [
  { type: 'label', text: 'Label' },
  { type: 'textinput', id: 'label', actionBinding: 'this.onLabelChange' }
];
// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('label').value = this.label;
};

this.onLabelChange = function(name) { this.label = this.getUI().getControl(name).value; };

// The component's markup, written out with the exported project.
this.componentSource = '<View style={styles.box}><Text>{props.label}</Text></View>';
