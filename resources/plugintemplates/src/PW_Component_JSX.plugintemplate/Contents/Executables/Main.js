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
this.onLabelChange = function(sender) { this.label = sender.text; };

// The component's markup, written out with the exported project.
this.componentSource = '<View style={styles.box}><Text>{props.label}</Text></View>';
